/*
 * Checks how tasks, appointments, accounts, transactions and installment plans are read from JSON
 * and written back, together with the currency table, a new notebook's defaults and the numbering
 * of ids. A typical test parses a JSON text, hands it to a record's fromJson, then compares either
 * the fields or the text that toJson gives back. Because ordered_json keeps keys in the order they
 * were added, comparing two dumps compares key order as well as values. Cases that differ only in
 * data sit in a slot ending in _data, and the slot of the same name runs once for each row. Ids
 * come from a running counter, so tests compare whole ids only when they supplied them or read
 * them first.
 */
#include "core/clock.h"
#include "core/currency.h"
#include "core/notebook_data.h"
#include "core/records.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QTest>

using nlohmann::ordered_json;

namespace {
// Walks the object with an iterator because that is what gives access to key(). The result is in
// written order, so comparing it with a list fails on a missing key, an extra key or a moved one.
std::vector<std::string> keysOf(const ordered_json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Reads a record of the named kind from JSON text (used by the table of type errors).
void readRecord(const QString& kind, const ordered_json& j) {
    // The record that is read is dropped at once, because callers care only whether fromJson
    // throws. QFAIL by default returns from this helper alone, not from the calling test, so a
    // misspelt kind is recorded as a failure and then throws nothing.
    if (kind == "task")
        TaskItem::fromJson(j);
    else if (kind == "appointment")
        AppointmentItem::fromJson(j);
    else if (kind == "account")
        WalletAccount::fromJson(j);
    else if (kind == "transaction")
        WalletTransaction::fromJson(j);
    else if (kind == "plan")
        InstallmentPlan::fromJson(j);
    else if (kind == "payment")
        InstallmentPayment::fromJson(j);
    else
        QFAIL("unknown kind");
}

// A transaction with none of the optional keys. Each test parses its own copy and changes that.
// The keys stand in the order toJson writes them, which transactionKeyOrder relies on when it
// compares dumps, so keep that order when editing.
const char* kTx = R"({"id":"tx_1","title":"t","accountName":"Main","amount":1,"symbol":"$","isExpense":true,
                      "type":"Expense","date":"1/1/2026"})";
} // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared under this
// section to run. A slot whose name ends in _data is called only to fill the table of its partner.
class TestRecords : public QObject {
    Q_OBJECT
private slots:
    void currencyByCodeFallsBackToDollar_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << "USD";
        QTest::newRow("empty") << QString("") << "USD";
        QTest::newRow("lower case usd") << QString("usd") << "USD";
        // This row shows that codes are matched by exact case: "eur" ends at the dollar although
        // EUR is in the table. The "usd" row alone could not show it, since a match and the
        // fallback give the same answer there.
        QTest::newRow("lower case eur") << QString("eur") << "USD";
        QTest::newRow("unknown") << QString("XYZ") << "USD";
        QTest::newRow("euro") << QString("EUR") << "EUR";
        QTest::newRow("last row") << QString("LBP") << "LBP";
    }
    void currencyByCodeFallsBackToDollar() {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(currencyByCode(code).code, expected);
    }

    void currencyTableOrderAndSymbols() {
        const auto& table = worldCurrencies();
        QCOMPARE(table.size(), 24u);
        QCOMPARE(table.front().code, QString("USD"));
        // Positions are fixed here, not just contents. The yen at 16 stands before the yuan at 17,
        // and the lookup of their common sign below must answer with the yen.
        QCOMPARE(table[16].code, QString("JPY"));
        QCOMPARE(table[17].code, QString("CNY"));
        QCOMPARE(table.back().nameAr, QString("الليرة اللبنانية (LBP)"));
        QCOMPARE(table.back().usdRate, 89500.0);
        QCOMPARE(currencyBySymbol(u"¥")->code, QString("JPY"));
        QCOMPARE(currencyBySymbol(u"ر.س")->code, QString("SAR"));
        // An unknown symbol gives a null pointer, while an unknown code falls back to the dollar.
        // Callers of the symbol lookup therefore have to check the result.
        QVERIFY(currencyBySymbol(u"XX") == nullptr);
        for (const WorldCurrency& c : table) {
            // Both names must carry the row's own code in brackets at the end, as in "(LBP)" for
            // LBP, which catches a row whose name and code were mixed up.
            QVERIFY(c.nameAr.endsWith("(" + c.code + ")"));
            QVERIFY(c.nameEn.endsWith("(" + c.code + ")"));
        }
    }

    void notebookDataDefaults() {
        NotebookData data;
        // The size is compared first because a failed QCOMPARE leaves the test, so the loop below
        // does not step the iterator past the end of a shorter list.
        QCOMPARE(data.rates.size(), 24u);
        // The rates are walked side by side with the currency table, so they must keep the table's
        // order. A container sorted by code would fail, since it would put CNY before JPY.
        auto it = data.rates.begin();
        for (const WorldCurrency& c : worldCurrencies()) {
            QCOMPARE(it->first, c.code);
            QCOMPARE(it->second, c.usdRate);
            ++it;
        }
        QCOMPARE(data.defaultCurrency->code, QString("USD"));
        QCOMPARE(data.aiProvider, QString("Gemini (Google)"));
        QVERIFY(data.autoStart && !data.aiEnabled && !data.trayHintShown && !data.weekStart && !data.ratesUpdated);
        QVERIFY(data.accounts.empty() && data.savings.empty() && data.tasks.empty());
    }

    void idsShareOneCounter() {
        // The clock is set by hand so that the time part of every id below is known:
        // 1767950123456789 microseconds. Only the number after the last underscore is left to
        // vary.
        ScopedManualClock clock(LocalDateTime::fromEpochMicros(1767950123456789));
        const QRegularExpression shape("^t_1767950123456789_(\\d+)$");
        const auto first = shape.match(newItemId("t"));
        QVERIFY(first.hasMatch());
        // The counter's value depends on how many ids were made earlier in the process, so it is
        // read from the first id instead of assumed. If that id ends in 7, the transaction id must
        // end in 8 and the next item id in 9, whatever their prefixes.
        const qint64 n = first.captured(1).toLongLong();
        QCOMPARE(newTxId(), QString("tx_1767950123456789_%1").arg(n + 1));
        QCOMPARE(newItemId("a"), QString("a_1767950123456789_%1").arg(n + 2));
        // Records built without an id make one for themselves, with the prefix of their kind.
        QVERIFY(TaskItem("x", "🔥").id.startsWith("t_1767950123456789_"));
        QVERIFY(AppointmentItem("x", "09:00 AM", 1).id.startsWith("a_"));
        QVERIFY(WalletTransaction("A", 1, "1/1/2026", true, "$", "t", "Expense").id.startsWith("tx_"));
    }

    void minimalTaskReadsWithDefaults() {
        auto task = TaskItem::fromJson(ordered_json::parse(R"({"title":"اشتري خبز","priority":"🔥"})"));
        QVERIFY(!task->isDone);
        QVERIFY(task->subtasks.empty());
        QVERIFY(!task->doneKey);
        QVERIFY(task->id.startsWith("t_"));
        QCOMPARE(task->title, QString("اشتري خبز"));
        // Empty subtasks and an absent doneKey are left out of the written object, but isDone is
        // written even when false.
        QCOMPARE(keysOf(task->toJson()), (std::vector<std::string>{"id", "title", "priority", "isDone"}));
    }

    void groupTaskRoundTrips() {
        const char* text = R"({"id":"t_1","title":"trip","priority":"⭐","isDone":true,"subtasks":[
            {"id":"t_2","title":"a","priority":"📌","isDone":true,"subtasks":[
                {"id":"t_3","title":"deep","priority":"🚨","isDone":true}]}],"doneKey":"2026-1-9"})";
        const ordered_json in = ordered_json::parse(text);
        auto task = TaskItem::fromJson(in);
        // Two tasks below the group are done, "a" and "deep", yet the count is 1: only direct
        // children are counted.
        QCOMPARE(task->doneSubtasks(), 1);
        QCOMPARE(task->subtasks[0]->subtasks[0]->title, QString("deep"));
        // The input is dumped again before comparing, so its line breaks and spaces do not matter
        // but its key order does: subtasks after isDone, and doneKey last.
        QCOMPARE(task->toJson().dump(), in.dump());
        // A clone carries the whole tree with the same ids, rather than new ids for the copies.
        QCOMPARE(task->clone()->toJson().dump(), in.dump());
    }

    // A flag of the wrong type reads as false and does not throw, unlike the wrongly typed fields
    // in wrongTypesThrow. The number 1 and the text "true" are both false here.
    void exactlyTrueIsTheOnlyTrue_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << "true" << true;
        QTest::newRow("false") << "false" << false;
        QTest::newRow("one") << "1" << false;
        QTest::newRow("text") << "\"true\"" << false;
        QTest::newRow("null") << "null" << false;
        QTest::newRow("object") << "{}" << false;
    }
    void exactlyTrueIsTheOnlyTrue() {
        QFETCH(QString, value);
        QFETCH(bool, expected);
        const auto v = ordered_json::parse(value.toStdString());
        // A braced list of pairs that each begin with a text becomes a JSON object, so this passes
        // one record with three keys. The same value is then tried on a transaction and a payment,
        // because all three readers must agree.
        QCOMPARE(TaskItem::fromJson({{"title", "x"}, {"priority", "x"}, {"isDone", v}})->isDone, expected);
        auto tx = ordered_json::parse(kTx);
        tx["isExpense"] = v;
        QCOMPARE(WalletTransaction::fromJson(tx)->isExpense, expected);
        const ordered_json pay{{"amount", 1}, {"dueDate", "2026-03-05"}, {"isPaid", v}};
        QCOMPARE(InstallmentPayment::fromJson(pay)->isPaid, expected);
    }

    void appointmentDefaultsAndOptionalKeys() {
        auto a = AppointmentItem::fromJson(ordered_json::parse(R"({"title":"طبيب","hourSlot":"09:00 AM"})"));
        QCOMPARE(a->level, 1);
        QCOMPARE(a->minute, 0);
        QVERIFY(a->id.startsWith("a_"));
        // A minute of 0 is not written, while level is written even at its default of 1.
        QCOMPARE(keysOf(a->toJson()), (std::vector<std::string>{"id", "title", "hourSlot", "level"}));

        a->minute = 30;
        a->planId = "inst_1";
        // Zero is a real index, that of the first payment. It must appear in the output because
        // the field is set, whereas a minute of zero is left out.
        a->paymentIndex = 0;
        // The id was generated when the record was read, so it is spliced into the expected text.
        QCOMPARE(
            a->toJson().dump(),
            R"({"id":")" + a->id.toStdString() +
                R"(","title":"طبيب","hourSlot":"09:00 AM","level":1,"minute":30,"planId":"inst_1","paymentIndex":0})");
        QVERIFY(a->isInstallmentReminder());
    }

    void numbersAreConvertedAndTruncated_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("paymentIndex");
        QTest::newRow("doubles truncate") << R"({"level":2.9,"minute":15.7,"paymentIndex":3.2})" << 2 << 15 << 3;
        // Fractions are cut toward zero, not rounded down: -0.5 becomes 0 and -1.5 becomes -1.
        QTest::newRow("negatives toward zero") << R"({"level":-0.5,"minute":-1.5,"paymentIndex":-2})" << 0 << -1 << -2;
        // A null counts as a missing key, so level and minute take their defaults of 1 and 0. The
        // -99 is only this table's mark for an unset paymentIndex, supplied by value_or in the
        // test.
        QTest::newRow("nulls are absent") << R"({"level":null,"minute":null,"paymentIndex":null})" << 1 << 0 << -99;
        // Values beyond the range of int stop at its ends. The limit has to be applied before the
        // conversion, since casting an out-of-range double to int is undefined in C++. The last
        // value is the largest unsigned 64-bit integer, which the parser keeps as an integer and
        // not as a double.
        QTest::newRow("huge values stay in int")
            << R"({"level":1e300,"minute":-1e300,"paymentIndex":18446744073709551615})" << INT_MAX << INT_MIN
            << INT_MAX;
    }
    void numbersAreConvertedAndTruncated() {
        QFETCH(QString, json);
        QFETCH(int, level);
        QFETCH(int, minute);
        QFETCH(int, paymentIndex);
        auto j = ordered_json::parse(json.toStdString());
        // The reader requires both texts, so they are added here and the rows hold nothing but the
        // numbers under test.
        j["title"] = "x";
        j["hourSlot"] = "01:00 AM";
        auto a = AppointmentItem::fromJson(j);
        QCOMPARE(a->level, level);
        QCOMPARE(a->minute, minute);
        QCOMPARE(a->paymentIndex.value_or(-99), paymentIndex);
    }

    void accountReadsUnknownCurrencyAsDollar() {
        auto acc =
            WalletAccount::fromJson(ordered_json::parse(R"({"id":"acc_1","name":"n","currency":"XYZ","balance":5})"));
        QCOMPARE(acc->currency->code, QString("USD"));
        QCOMPARE(acc->balance, 5.0);
        // The unknown code is not kept: an account read with XYZ is written back as USD. The
        // balance is held as a double, so 5 returns as 5.0.
        QCOMPARE(acc->toJson().dump(), std::string(R"({"id":"acc_1","name":"n","currency":"USD","balance":5.0})"));
        auto noCurrency = WalletAccount::fromJson(ordered_json::parse(R"({"id":"a","name":"n","balance":-0.25})"));
        // Addresses are compared, not codes: an account without a currency must point at the
        // shared dollar entry itself.
        QCOMPARE(noCurrency->currency, &usDollar());
        auto euro =
            WalletAccount::fromJson(ordered_json::parse(R"({"id":"a","name":"n","currency":"EUR","balance":1})"));
        QCOMPARE(euro->currency->symbol, QString("€"));
    }

    // Each row breaks one thing in a record of the named kind, either a required key that is
    // missing or a value of the wrong type. When a record gains a required key, add it to the
    // other rows of that kind, or they will throw for the wrong reason.
    void wrongTypesThrow_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("json");
        QTest::newRow("task title number") << "task"
                                           << R"({"title":1,"priority":"x"})";
        QTest::newRow("task priority missing") << "task"
                                               << R"({"title":"x"})";
        // A missing id is generated, but an id that is present with the wrong type is an error and
        // is not replaced.
        QTest::newRow("task id number") << "task"
                                        << R"({"id":5,"title":"x","priority":"x"})";
        QTest::newRow("task subtasks object") << "task"
                                              << R"({"title":"x","priority":"x","subtasks":{}})";
        QTest::newRow("task subtask text") << "task"
                                           << R"({"title":"x","priority":"x","subtasks":["a"]})";
        // The fault lies two levels down, so the error must travel up through the nested reads and
        // no partly read tree may be returned.
        QTest::newRow("task deep subtask bad")
            << "task"
            << R"({"title":"x","priority":"x","subtasks":[{"title":"y","priority":"p","subtasks":[1]}]})";
        QTest::newRow("task doneKey number") << "task"
                                             << R"({"title":"x","priority":"x","doneKey":3})";
        QTest::newRow("task not an object") << "task"
                                            << R"([1])";
        QTest::newRow("appointment level text") << "appointment"
                                                << R"({"title":"x","hourSlot":"h","level":"1"})";
        // JSON true is not accepted as the number 1.
        QTest::newRow("appointment minute bool") << "appointment"
                                                 << R"({"title":"x","hourSlot":"h","minute":true})";
        QTest::newRow("appointment planId number") << "appointment"
                                                   << R"({"title":"x","hourSlot":"h","planId":1})";
        // Null is an error for a required text, although it means "absent" for the optional
        // numbers of the same record.
        QTest::newRow("appointment hourSlot null") << "appointment"
                                                   << R"({"title":"x","hourSlot":null})";
        QTest::newRow("account without balance") << "account"
                                                 << R"({"id":"a","name":"n","currency":"USD"})";
        QTest::newRow("account balance text") << "account"
                                              << R"({"id":"a","name":"n","balance":"5"})";
        QTest::newRow("account currency number") << "account"
                                                 << R"({"id":"a","name":"n","currency":1,"balance":5})";
        QTest::newRow("account name missing") << "account"
                                              << R"({"id":"a","balance":5})";
        QTest::newRow("transaction amount text")
            << "transaction"
            << R"({"title":"t","accountName":"a","amount":"1","symbol":"$","type":"x","date":"d"})";
        QTest::newRow("transaction date missing")
            << "transaction"
            << R"({"title":"t","accountName":"a","amount":1,"symbol":"$","type":"x"})";
        QTest::newRow("transaction toAmount text") << "transaction"
                                                   << R"({"title":"t","accountName":"a","amount":1,"symbol":"$",
                                                          "type":"x","date":"d","toAmount":"2"})";
        QTest::newRow("plan payments text") << "plan"
                                            << R"({"id":"i","title":"t","accountName":"a","totalAmount":1,
                                                             "payments":"none"})";
        QTest::newRow("plan payments missing") << "plan"
                                               << R"({"id":"i","title":"t","accountName":"a","totalAmount":1})";
        QTest::newRow("plan payment element text")
            << "plan"
            << R"({"id":"i","title":"t","accountName":"a","totalAmount":1,"payments":["x"]})";
        QTest::newRow("payment dueDate number") << "payment"
                                                << R"({"amount":1,"dueDate":20260305,"isPaid":false})";
        QTest::newRow("payment amount missing") << "payment"
                                                << R"({"dueDate":"2026-03-05","isPaid":false})";
    }
    void wrongTypesThrow() {
        QFETCH(QString, kind);
        QFETCH(QString, json);
        // Each text in the table is well-formed JSON, so parse succeeds and the exception comes
        // from the record's reader.
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, readRecord(kind, ordered_json::parse(json.toStdString())));
    }

    void badDueDateIsAFormatError() {
        const auto j = ordered_json::parse(R"({"amount":1,"dueDate":"next Tuesday","isPaid":false})");
        // The due date has the right type here but is not a date, which is reported by a different
        // exception from the one for a due date given as a number.
        QVERIFY_THROWS_EXCEPTION(DateFormatError, InstallmentPayment::fromJson(j));
    }

    // A line stays out of the balance when its type and its title both mark it as an old plan
    // entry, or when the key says false. The countsKey column holds raw JSON, which is why the
    // text "Bank" carries its own quotes.
    void legacyInstallmentLinesDoNotCount_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("countsKey"); // empty: key absent
        QTest::addColumn<bool>("counts");
        QTest::newRow("english legacy") << "Installment"
                                        << "Installment Plan: car"
                                        << "" << false;
        QTest::newRow("arabic legacy") << "قسط"
                                       << "جدولة قسط: سيارة"
                                       << "" << false;
        // The title alone is not enough: the type must be the installment one as well. The next
        // row shows the reverse, an installment type whose title is that of a single payment.
        QTest::newRow("same title as expense") << "Expense"
                                               << "Installment Plan: car"
                                               << "" << true;
        QTest::newRow("installment payment") << "Installment"
                                             << "Installment: car (1/12)"
                                             << "" << true;
        QTest::newRow("explicit false") << "Expense"
                                        << "Lunch"
                                        << "false" << false;
        // An explicit true does not bring an old plan line back into the balance; the type and
        // title win.
        QTest::newRow("explicit true on a legacy line") << "Installment"
                                                        << "Installment Plan: car"
                                                        << "true" << false;
        QTest::newRow("text on a legacy line") << "Installment"
                                               << "Installment Plan: car"
                                               << "\"Bank\"" << false;
        QTest::newRow("null is absent") << "Installment"
                                        << "Installment Plan: car"
                                        << "null" << false;
        QTest::newRow("explicit true") << "Expense"
                                       << "Lunch"
                                       << "true" << true;
        // Only a real false switches counting off, so the number 0 is ignored and the line counts.
        QTest::newRow("non-bool counts") << "Expense"
                                         << "x"
                                         << "0" << true;
    }
    void legacyInstallmentLinesDoNotCount() {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, countsKey);
        QFETCH(bool, counts);
        auto j = ordered_json::parse(kTx);
        j["type"] = type.toStdString();
        j["title"] = title.toStdString();
        // The key is added only for a non-empty column, because an empty text is not valid JSON
        // and parse would throw.
        if (!countsKey.isEmpty())
            j["countsInBalance"] = ordered_json::parse(countsKey.toStdString());
        auto tx = WalletTransaction::fromJson(j);
        QCOMPARE(tx->countsInBalance, counts);
        const ordered_json back = tx->toJson();
        // The key is written only when the line does not count, so an ordinary line stays without
        // it even if it was read with an explicit true.
        QCOMPARE(back.contains("countsInBalance"), !counts);
        if (!counts)
            QVERIFY(back["countsInBalance"] == ordered_json(false));
    }

    void transactionKeyOrder() {
        WalletTransaction transfer("Main", 10, "9/1/2026", false, "$", "Transfer", "Transfer", QString("tx_9"), true,
                                   QString("savings:EUR"), 9.2, QString("€"));
        QCOMPARE(transfer.toJson().dump(),
                 std::string(R"({"id":"tx_9","title":"Transfer","accountName":"Main","amount":10.0,"symbol":"$",)"
                             R"("isExpense":false,"type":"Transfer","date":"9/1/2026","toRef":"savings:EUR",)"
                             R"("toAmount":9.2,"toSymbol":"€"})"));
        // The flag is a plain bool, but the other three are optionals whose keys vanish once
        // reset. What remains is the base keys followed by countsInBalance.
        transfer.countsInBalance = false;
        transfer.toRef.reset();
        transfer.toAmount.reset();
        transfer.toSymbol.reset();
        QCOMPARE(keysOf(transfer.toJson()).back(), std::string("countsInBalance"));
        auto tx = WalletTransaction::fromJson(ordered_json::parse(kTx));
        ordered_json expected = ordered_json::parse(kTx);
        // The sample holds the integer 1, but the record writes its double as 1.0. Without this
        // change the two dumps would differ in that one number.
        expected["amount"] = 1.0;
        QCOMPARE(tx->toJson().dump(), expected.dump());
    }

    void planRoundTripsWithMicroseconds() {
        const char* text = R"({"id":"inst_1700000000000","title":"سيارة","accountName":"Main","totalAmount":1200.5,
            "payments":[{"amount":100.25,"dueDate":"2026-03-05T14:22:10.123456","isPaid":true,"paidTxId":"tx_1_2"},
                        {"amount":100.25,"dueDate":"2026-04-05T00:00:00.000","isPaid":false}]})";
        const ordered_json in = ordered_json::parse(text);
        auto plan = InstallmentPlan::fromJson(in);
        QCOMPARE(plan->payments.size(), 2u);
        // The fraction .123456 is split into 123 milliseconds and 456 microseconds, the last two
        // arguments.
        QCOMPARE(plan->payments[0]->dueDate, LocalDateTime(2026, 3, 5, 14, 22, 10, 123, 456));
        // The two due dates also fix how fractions are written: six digits when there are
        // microseconds, as in .123456, and three when there are none, as in .000.
        QCOMPARE(plan->toJson().dump(), in.dump());
        QCOMPARE(plan->clone()->toJson().dump(), in.dump());
        // An unpaid payment has no paidTxId key at all, rather than a null one.
        QCOMPARE(keysOf(plan->payments[1]->toJson()), (std::vector<std::string>{"amount", "dueDate", "isPaid"}));
    }

    void refreshGroupDone_data() {
        QTest::addColumn<QList<bool>>("inside");
        QTest::addColumn<bool>("wasDone");
        QTest::addColumn<QString>("oldKey");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("key"); // empty: none
        // A task with nothing inside keeps its own tick and key. Its state is the user's and is
        // not worked out from an empty list.
        QTest::newRow("plain task unchanged") << QList<bool>{} << true << "2026-1-1" << true << "2026-1-1";
        QTest::newRow("all done ticks the group") << QList<bool>{true, true} << false << "" << true << "2026-3-5";
        // The key stays at 2026-1-1 although the refresh passes 2026-3-5: a new key is set only
        // when the group turns from open to done.
        QTest::newRow("already done keeps key") << QList<bool>{true} << true << "2026-1-1" << true << "2026-1-1";
        // One open subtask among three is enough to untick the group, and its key is cleared with
        // the tick.
        QTest::newRow("one open unticks") << QList<bool>{true, true, false} << true << "2026-1-1" << false << "";
        QTest::newRow("open stays open") << QList<bool>{false} << false << "" << false << "";
    }
    void refreshGroupDone() {
        QFETCH(QList<bool>, inside);
        QFETCH(bool, wasDone);
        QFETCH(QString, oldKey);
        QFETCH(bool, done);
        QFETCH(QString, key);
        TaskList subtasks;
        for (bool d : inside)
            subtasks.push_back(std::make_unique<TaskItem>("s", "📌", std::nullopt, d));
        // An empty column becomes an absent key, because an optional holding an empty text would
        // still count as set.
        TaskItem group("g", "⭐", QString("t_1"), wasDone, std::move(subtasks),
                       oldKey.isEmpty() ? std::nullopt : std::optional<QString>(oldKey));
        group.refreshGroupDone("2026-3-5");
        QCOMPARE(group.isDone, done);
        QCOMPARE(group.doneKey.value_or(QString()), key);
    }
};

// Builds a main function with a core application only, so the tests run without a display. The
// generated moc source is included after it because a Q_OBJECT class defined in a .cpp file needs
// its meta-object code compiled in the same file.
QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
