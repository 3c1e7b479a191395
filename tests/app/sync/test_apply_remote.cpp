/*
 * Checks how records from the server change a notebook. Most tests build a small notebook, pass
 * one or more records to applyRecord or mergeRemote, and then look at the lists themselves,
 * because position matters as well as content. applyRecord lets the server's data win and returns
 * the record as the notebook now holds it, or nothing when no such record is left. mergeRemote
 * instead keeps local data beside the server's or adds amounts together, and its bool tells
 * whether amounts were combined. The last table covers describeRecord, which turns record data
 * into one line of text without a notebook.
 */
#include "sync_fixture.h"

#include "core/clock.h"
#include "sync/apply_remote.h"

#include <QTest>

using namespace synctest;

namespace {

// Builds a server-side task. Passing null for day leaves the key out altogether, which is a
// different case from an empty day.
SyncRecord taskRecord(const QString& id, const QString& title, const char* day) {
    Json data = Json::object();
    data["id"] = id.toStdString();
    data["title"] = title.toStdString();
    data["priority"] = "📌";
    data["isDone"] = false;
    if (day)
        data["day"] = day;
    // The record id carries the kind as a prefix, while the id inside the data is the bare item
    // id: "task:t_2" against "t_2".
    return {QStringLiteral("task:") + id, "task", data};
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the table for the
// slot of the same name, which then runs once per row, so the order of values in a row must match
// the order of its addColumn calls.
class TestApplyRemote : public QObject {
    Q_OBJECT
private slots:
    void taskKeepsPositionOnSameDayAndGoesToEndOfNewDay() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_1", "a");
        addTask(data, "2026-1-1", "t_2", "b");
        addTask(data, "2026-1-1", "t_3", "c");
        addTask(data, "2026-1-2", "t_9", "z");

        // The day is unchanged, so the new version must take index 1, where the old one stood, and
        // not be removed and appended.
        auto result = syncing::applyRecord(data, taskRecord("t_2", "b edited", "2026-1-1"));
        QCOMPARE(taskIds(data, "2026-1-1"), QStringList({"t_1", "t_2", "t_3"}));
        QCOMPARE(data.tasks["2026-1-1"][1]->title, QString("b edited"));
        QVERIFY(result);
        QCOMPARE(result->data["day"].get<std::string>(), std::string("2026-1-1"));
        // The returned record and the one localRecords builds from the notebook must hash alike.
        // This catches a field that is lost or written differently on the way in.
        QCOMPARE(syncing::recordHash(result->data),
                 syncing::recordHash(syncing::localRecords(data).find("task:t_2")->data));

        // Moving to another day takes t_1 out of the old list and puts it after t_9, which was
        // already there.
        syncing::applyRecord(data, taskRecord("t_1", "a moved", "2026-1-2"));
        QCOMPARE(taskIds(data, "2026-1-1"), QStringList({"t_2", "t_3"}));
        QCOMPARE(taskIds(data, "2026-1-2"), QStringList({"t_9", "t_1"}));

        // A day never seen before is made.
        syncing::applyRecord(data, taskRecord("t_new", "new", "2026-2-1"));
        QCOMPARE(taskIds(data, "2026-2-1"), QStringList({"t_new"}));
    }

    void deletionOrMissingDayOnlyRemoves() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_1", "a");
        addTask(data, "2026-1-3", "t_2", "b");
        // Null data stands for a deletion, and the empty return value says that no record remains.
        QVERIFY(!syncing::applyRecord(data, SyncRecord{"task:t_1", "task", nullptr}));
        // The emptied day keeps its entry. This has to be checked before the next line, because
        // indexing would create a missing day and hide the difference.
        QVERIFY(data.tasks.contains("2026-1-1"));
        QVERIFY(data.tasks["2026-1-1"].empty());
        // Without a day there is nowhere to put the task, so the old copy is removed from 2026-1-3
        // and nothing is inserted.
        QVERIFY(!syncing::applyRecord(data, taskRecord("t_2", "no day", nullptr)));
        QVERIFY(data.tasks["2026-1-3"].empty());
    }

    void unreadableDataChangesNothing() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_1", "a");
        // The id matches an existing task, but the title is a number. Reading must fail before the
        // old task is taken out, or a bad record would cost the user a good one.
        SyncRecord bad{"task:t_1", "task", json(R"({"title":5,"priority":"x","day":"2026-1-1"})")};
        QVERIFY_THROWS_EXCEPTION(RecordTypeError, syncing::applyRecord(data, bad));
        QCOMPARE(taskIds(data, "2026-1-1"), QStringList({"t_1"}));
    }

    void listKindsReplaceInsertRemove() {
        NotebookData data;
        addTx(data, "tx_old", "Main", 1);
        addAccount(data, "acc_1", "Main", "USD", 1);
        const char* tx =
            R"({"id":"tx_new","title":"t","accountName":"Main","amount":3,"symbol":"$","isExpense":true,"type":"Expense","date":"1/1/2026"})";
        syncing::applyRecord(data, {"tx:tx_new", "transaction", json(tx)});
        QCOMPARE(data.transactions.front()->id, QString("tx_new")); // new transactions go to the front
        syncing::applyRecord(
            data, {"acc:acc_2", "account", json(R"({"id":"acc_2","name":"Card","currency":"EUR","balance":4})")});
        QCOMPARE(data.accounts.back()->id, QString("acc_2")); // new accounts go to the end
        QCOMPARE(data.accounts.back()->currency->code, QString("EUR"));
        // acc_1 already exists, so it is replaced where it stands: it is still at the front, with
        // its balance changed from 1 to 9.5.
        syncing::applyRecord(
            data, {"acc:acc_1", "account", json(R"({"id":"acc_1","name":"Main","currency":"USD","balance":9.5})")});
        QCOMPARE(data.accounts.front()->balance, 9.5);
        syncing::applyRecord(data, {"tx:tx_old", "transaction", nullptr});
        // Of the two transactions, tx_old has been deleted by id and tx_new is left.
        QCOMPARE(data.transactions.size(), 1u);
        syncing::applyRecord(
            data, {"plan:inst_1", "installment",
                   json(R"({"id":"inst_1","title":"Phone","accountName":"Main","totalAmount":300,"payments":[]})")});
        QCOMPARE(data.installments.size(), 1u);
        // A kind the notebook has no place for gives an empty result and does not throw.
        QVERIFY(!syncing::applyRecord(data, {"x:1", "unknown", json("{}")}));
    }

    // The notebook in each row starts with GBP 2.0, default currency JPY and week start 1. These
    // differ from the fallbacks, so the expected text shows whether a value was replaced, reset or
    // kept.
    void savingsAndSettings_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("expected");
        // Amounts are held as doubles, so the integer 5 comes back as 5.0, and the text comparison
        // sees that difference. The local GBP amount is gone: the server's map replaces the local
        // one whole.
        QTest::newRow("savings replaced") << "savings"
                                          << R"({"values":{"EUR":5,"USD":1.5}})"
                                          << R"({"values":{"EUR":5.0,"USD":1.5}})";
        // Savings never end up without a currency here: an empty map becomes USD with zero.
        QTest::newRow("empty savings") << "savings"
                                       << R"({"values":{}})"
                                       << R"({"values":{"USD":0.0}})";
        // A value of the wrong shape is ignored, so the local GBP 2.0 stays, unlike the empty map
        // above.
        QTest::newRow("values not a map") << "savings"
                                          << R"({"values":3})"
                                          << R"({"values":{"GBP":2.0}})";
        // An unknown code falls back to USD and not to the local JPY.
        QTest::newRow("unknown currency") << "settings"
                                          << R"({"defaultCurrency":"XYZ"})"
                                          << R"({"defaultCurrency":"USD"})";
        // A whole number written as 6.0 is accepted and comes back as the integer 6.
        QTest::newRow("week start") << "settings"
                                    << R"({"defaultCurrency":"EUR","weekStart":6.0})"
                                    << R"({"defaultCurrency":"EUR","weekStart":6})";
        // An absent week start clears the local value 1, and the key is then left out of the
        // record.
        QTest::newRow("no week start") << "settings"
                                       << R"({"defaultCurrency":"EUR"})"
                                       << R"({"defaultCurrency":"EUR"})";
        // 9 is dropped as if it were absent, and the missing currency falls back to USD.
        QTest::newRow("week start out of range") << "settings"
                                                 << R"({"weekStart":9})"
                                                 << R"({"defaultCurrency":"USD"})";
        // Settings cannot be deleted: null data leaves JPY and 1 as they were, and a record is
        // still returned.
        QTest::newRow("deleted settings") << "settings"
                                          << "null"
                                          << R"({"defaultCurrency":"JPY","weekStart":1})";
    }
    void savingsAndSettings() {
        QFETCH(QString, kind);
        QFETCH(QString, data);
        QFETCH(QString, expected);
        NotebookData notebook;
        notebook.savings.insertOrAssign("GBP", 2.0);
        notebook.defaultCurrency = &currencyByCode(u"JPY");
        notebook.weekStart = 1;
        // Savings and settings exist once per notebook, so the kind serves as the record id too.
        const auto result = syncing::applyRecord(notebook, {kind, kind, Json::parse(data.toStdString())});
        QVERIFY(result);
        QCOMPARE(QString::fromStdString(result->data.dump()), expected);
        QCOMPARE(QString::fromStdString(syncing::localRecords(notebook).find(kind)->data.dump()), expected);
    }

    void accountMerge_data() {
        QTest::addColumn<double>("localBalance");
        QTest::addColumn<QString>("serverCurrency");
        QTest::addColumn<bool>("withTransaction");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<QStringList>("namesAfter");
        QTest::addColumn<QList<double>>("balancesAfter");
        // Local 50 and server 20 give one account with 70.
        QTest::newRow("same name and currency: balances added")
            << 50.0 << "USD" << true << true << QStringList{"Cash"} << QList<double>{70};
        // USD and EUR cannot be added, so both accounts stay. The local one gives up its name and
        // keeps its place in front.
        QTest::newRow("other currency: local renamed beside server's")
            << 50.0 << "EUR" << true << false << QStringList{"Cash (2)", "Cash"} << QList<double>{50, 20};
        // With a zero balance and no transaction there is nothing to preserve, so the local
        // account gives way even though the currency differs. The installment plan that the test
        // adds to each row does not prevent this.
        QTest::newRow("empty unused local: server's replaces")
            << 0.0 << "EUR" << false << false << QStringList{"Cash"} << QList<double>{20};
        // One transaction is enough to make a zero account count as used, so it is merged: 0 + 20
        // = 20, and the result is true. The balance alone would look the same as a replacement.
        QTest::newRow("zero but used: added")
            << 0.0 << "USD" << true << true << QStringList{"Cash"} << QList<double>{20};
    }
    void accountMerge() {
        QFETCH(double, localBalance);
        QFETCH(QString, serverCurrency);
        QFETCH(bool, withTransaction);
        QFETCH(bool, merged);
        QFETCH(QStringList, namesAfter);
        QFETCH(QList<double>, balancesAfter);
        // New ids are made from the current time in microseconds. Fixing the clock makes the
        // renamed account's id predictable in the check below.
        ScopedManualClock clock(LocalDateTime::fromEpochMicros(1'700'000'000'000'000));
        NotebookData data;
        addAccount(data, "acc_1", "Cash", "USD", localBalance);
        // Both the source and the target of the transaction name the account, so a rename has to
        // reach both fields.
        if (withTransaction)
            addTx(data, "tx_1", "Cash", 3).toRef = QStringLiteral("Cash");
        data.installments.push_back(std::make_unique<InstallmentPlan>("inst_1", "Phone", "Cash", 300.0, PaymentList{}));
        Json server = Json::object();
        server["id"] = "acc_1";
        server["name"] = "Cash";
        server["currency"] = serverCurrency.toStdString();
        server["balance"] = 20.0;
        QCOMPARE(syncing::mergeRemote(data, {"acc:acc_1", "account", server}), merged);
        QStringList names;
        QList<double> balances;
        for (const auto& a : data.accounts) {
            names << a->name;
            balances << a->balance;
        }
        QCOMPARE(names, namesAfter);
        QCOMPARE(balances, balancesAfter);
        // Two names occur only in the row where the local account is renamed. The server's account
        // keeps acc_1, the local one gets a new id, and what pointed to "Cash" must follow it to
        // "Cash (2)", or it would silently belong to the server's account.
        if (namesAfter.size() == 2) {
            QCOMPARE(data.accounts.front()->id, QString("acc_1700000000000000"));
            QCOMPARE(data.accounts.back()->id, QString("acc_1"));
            QCOMPARE(data.transactions.front()->accountName, QString("Cash (2)"));
            QCOMPARE(*data.transactions.front()->toRef, QString("Cash (2)"));
            QCOMPARE(data.installments.front()->accountName, QString("Cash (2)"));
        }
    }

    void mergeKeepsBothItemsOfOneId() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_1", "mine");
        addTx(data, "tx_1", "Main", 1);
        // Two tasks share an id but may be unrelated, so neither is overwritten. The local one
        // gets a fresh id with the same prefix, the server's keeps t_1, and false says nothing was
        // combined.
        QVERIFY(!syncing::mergeRemote(data, taskRecord("t_1", "theirs", "2026-1-1")));
        QCOMPARE(data.tasks["2026-1-1"].size(), 2u);
        QVERIFY(data.tasks["2026-1-1"][0]->id.startsWith("t_") && data.tasks["2026-1-1"][0]->id != "t_1");
        QCOMPARE(data.tasks["2026-1-1"][0]->title, QString("mine"));
        QCOMPARE(data.tasks["2026-1-1"][1]->id, QString("t_1"));
        const char* tx =
            R"({"id":"tx_1","title":"t","accountName":"Main","amount":3,"symbol":"$","isExpense":true,"type":"Expense","date":"1/1/2026"})";
        syncing::mergeRemote(data, {"tx:tx_1", "transaction", json(tx)});
        QCOMPARE(data.transactions.size(), 2u);
        // The server's transaction was put in front, so the local one, now under a new id, is at
        // index 1.
        QVERIFY(data.transactions[1]->id.startsWith("tx_") && data.transactions[1]->id != "tx_1");
    }

    void mergeSavingsAddsAmounts() {
        NotebookData data;
        data.savings.insertOrAssign("USD", 10.0);
        // USD is added, 10 + 5 = 15, and EUR, which the notebook lacked, joins with 2.
        QVERIFY(syncing::mergeRemote(data, {"savings", "savings", json(R"({"values":{"USD":5,"EUR":2}})")}));
        QCOMPARE(*data.savings.find("USD"), 15.0);
        QCOMPARE(*data.savings.find("EUR"), 2.0);
        NotebookData empty;
        empty.savings.insertOrAssign("USD", 0.0);
        // Zero on both sides leaves nothing to combine, so the result is false. The same holds
        // below for values that are a list and not a map.
        QVERIFY(!syncing::mergeRemote(empty, {"savings", "savings", json(R"({"values":{"USD":0}})")}));
        QVERIFY(!syncing::mergeRemote(empty, {"savings", "savings", json(R"({"values":[]})")}));
    }

    void describeRecord_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("expected");
        QTest::newRow("deleted ar") << "task"
                                    << "null" << false << "🗑️ محذوف";
        QTest::newRow("deleted en") << "account"
                                    << "null" << true << "🗑️ Deleted";
        // Sub-tasks are counted by entries, so empty objects are enough here.
        QTest::newRow("task done with subtasks en")
            << "task"
            << R"({"title":"Trip","isDone":true,"subtasks":[{},{}]})" << true << "📝 Trip ✅ (2 sub-tasks)";
        QTest::newRow("task ar") << "task"
                                 << R"({"title":"رحلة","subtasks":[{}]})" << false << "📝 رحلة (1 مهام فرعية)";
        // The hour comes from the slot and the minutes from their own field: "02:00 PM" with 5
        // reads 2:05 PM, without the leading zero.
        QTest::newRow("appointment") << "appointment"
                                     << R"({"title":"Dentist","day":"2026-1-9","hourSlot":"02:00 PM","minute":5})"
                                     << true << "📅 Dentist — 2026-1-9 2:05 PM";
        QTest::newRow("account") << "account"
                                 << R"({"name":"Cash","balance":12.5,"currency":"EUR"})" << true << "💳 Cash: 12.50 €";
        // A missing balance leaves a gap and not 0.00, which would claim an amount nobody gave. An
        // unknown currency shows the dollar sign.
        QTest::newRow("account no balance") << "account"
                                            << R"({"name":"Cash","currency":"XYZ"})" << true << "💳 Cash:  $";
        QTest::newRow("expense") << "transaction"
                                 << R"({"title":"Bread","amount":3,"symbol":"$","date":"1/2/2026","isExpense":true})"
                                 << true << "➖ Bread: 3.00 $  (1/2/2026)";
        // Without isExpense the transaction counts as a deposit and gets the plus sign. The amount
        // is rounded to two places, 10.456 to 10.46.
        QTest::newRow("deposit") << "transaction"
                                 << R"({"title":"Pay","amount":10.456,"symbol":"€","date":"3/2/2026"})" << false
                                 << "➕ Pay: 10.46 €  (3/2/2026)";
        QTest::newRow("installment") << "installment"
                                     << R"({"title":"Phone","totalAmount":300})" << true << "📆 Phone: 300.00";
        // The separator is the Arabic comma in English text too.
        QTest::newRow("savings") << "savings"
                                 << R"({"values":{"USD":1,"EUR":2.5}})" << true << "🐷 1.00 $، 2.50 €";
        QTest::newRow("savings not a map") << "savings"
                                           << R"({"values":1})" << true << "🐷 ";
        QTest::newRow("settings ar") << "settings"
                                     << R"({"defaultCurrency":"EUR"})" << false << "⚙️ العملة: EUR";
        QTest::newRow("settings en") << "settings"
                                     << R"({"defaultCurrency":"EUR"})" << true << "⚙️ Currency: EUR";
        // An unknown kind is shown by its bare name.
        QTest::newRow("other kind") << "gadget"
                                    << R"({"a":1})" << true << "gadget";
    }
    void describeRecord() {
        QFETCH(QString, kind);
        QFETCH(QString, data);
        QFETCH(bool, english);
        QFETCH(QString, expected);
        QCOMPARE(syncing::describeRecord(kind, Json::parse(data.toStdString()), english), expected);
    }
};

// Runs without a GUI application, so no display is needed. The .moc include must follow because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestApplyRemote)
#include "test_apply_remote.moc"
