// The three-way merge of one record, as a table: base, this device's data, the server's, and what comes out.

#include "sync_fixture.h"

#include "sync/conflict_fields.h"
#include "sync/merge_bases.h"
#include "sync/record_merge.h"

#include <QTemporaryDir>
#include <QTest>

using namespace synctest;
using syncing::Collisions;

namespace {
// Table cells are strings, and parsing an empty one would throw, so empty text stands for null: no
// base, or a record deleted on that side.
Json parsed(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json::parse(text.toStdString());
}
// The data with whole numbers as integers and, when sorted, keys in name order.
QString plain(const Json& data, bool sorted = false) {
    // Comparing through canon makes 65 and 65.0 equal. Parsing the text again into plain
    // nlohmann::json sorts the keys, because its objects are ordered by name.
    const std::string text = syncing::canon(data).dump();
    return QString::fromStdString(sorted ? nlohmann::json::parse(text).dump() : text);
}
} // namespace

// Covers mergeRecord, the file of bases it depends on, and the texts shown for single fields. The
// base is the last version both sides agreed on: a field that differs from it on one side only is
// taken from that side, and a field changed differently on both sides is a collision unless it is
// an amount that can be added up.
class TestRecordMerge : public QObject {
    Q_OBJECT
private slots:
    void merge_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("base"); // "" = none (or deleted, for mine and server)
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("clean");
        QTest::addColumn<QString>("merged");
        // Names of the colliding fields. When the two sides cannot be compared field by field, the
        // list stays empty although the merge is not clean.
        QTest::addColumn<QStringList>("fields");

        const QString task = R"({"id":"t_1","title":"bread","priority":"⭐","isDone":false,"day":"2026-3-1"})";
        // The title changed only here, isDone and the new doneKey only there, so all three changes
        // are kept.
        QTest::newRow("rename here, tick there")
            << "task" << task << R"({"id":"t_1","title":"rye bread","priority":"⭐","isDone":false,"day":"2026-3-1"})"
            << R"({"id":"t_1","title":"bread","priority":"⭐","isDone":true,"day":"2026-3-1","doneKey":"2026-3-1"})"
            << true
            << R"({"id":"t_1","title":"rye bread","priority":"⭐","isDone":true,"day":"2026-3-1","doneKey":"2026-3-1"})"
            << QStringList();
        // The tick made on the server is no collision, so only title is listed. The merged cell is
        // left empty because the test does not read it for an unclean row.
        QTest::newRow("both rename differently")
            << "task" << task << R"({"id":"t_1","title":"rye","priority":"⭐","isDone":false,"day":"2026-3-1"})"
            << R"({"id":"t_1","title":"wheat","priority":"⭐","isDone":true,"day":"2026-3-1"})" << false << ""
            << QStringList{"title"};
        // The same change made twice is an agreement, not a collision, and the new day comes from
        // this device alone.
        QTest::newRow("both rename the same, one moves the day")
            << "task" << task << R"({"id":"t_1","title":"rye","priority":"⭐","isDone":false,"day":"2026-3-2"})"
            << R"({"id":"t_1","title":"rye","priority":"⭐","isDone":false,"day":"2026-3-1"})" << true
            << R"({"id":"t_1","title":"rye","priority":"⭐","isDone":false,"day":"2026-3-2"})" << QStringList();
        // Removing a key counts as a change too. The server dropped doneKey and this device left
        // it alone, so it must not come back with the renamed title.
        QTest::newRow("a key dropped on one side") << "task"
                                                   << R"({"id":"t_1","title":"a","isDone":true,"doneKey":"2026-3-1"})"
                                                   << R"({"id":"t_1","title":"b","isDone":true,"doneKey":"2026-3-1"})"
                                                   << R"({"id":"t_1","title":"a","isDone":false})" << true
                                                   << R"({"id":"t_1","title":"b","isDone":false})" << QStringList();

        const QString account = R"({"id":"acc_1","name":"Cash","currency":"USD","balance":100})";
        // Balances merge by their changes from the base: 100 - 10 - 25 = 65, the same as 90 + 75 -
        // 100. Taking either side whole would lose an expense.
        QTest::newRow("two expenses on one balance")
            << "account" << account << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":90.0})"
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":75})" << true
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":65.0})" << QStringList();
        // 0.3 + 0.2 - 0.1 must come out as 0.4. Binary fractions can leave a tail of digits, and
        // the comparison is made on text, so a sum that is not rounded could fail here.
        QTest::newRow("balance to the cent")
            << "account"
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":0.1})"
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":0.3})"
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":0.2})" << true
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":0.4})" << QStringList();
        // Only the server touched the balance, so it is taken as it is, 40.5, next to the local
        // name.
        QTest::newRow("rename and spend")
            << "account" << account << R"({"id":"acc_1","name":"Wallet","currency":"USD","balance":100})"
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":40.5})" << true
            << R"({"id":"acc_1","name":"Wallet","currency":"USD","balance":40.5})" << QStringList();
        // The balances alone could be added to 70, but the two names collide. One collision makes
        // the whole record unclean, and the balance is still not listed.
        QTest::newRow("both rename, both spend")
            << "account" << account << R"({"id":"acc_1","name":"Wallet","currency":"USD","balance":90})"
            << R"({"id":"acc_1","name":"Purse","currency":"USD","balance":80})" << false << "" << QStringList{"name"};
        // 92 is in EUR and 90 in USD, so their changes from 100 USD have no common unit and the
        // balance becomes a collision. Currency is not listed, since one side alone changed it.
        QTest::newRow("balance in another currency does not add up")
            << "account" << account << R"({"id":"acc_1","name":"Cash","currency":"EUR","balance":92})"
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":90})" << false << "" << QStringList{"balance"};
        // Two edits of an amount are two corrections of one fact, not two payments, so adding them
        // would be wrong. Only balances and savings add up.
        QTest::newRow("a transaction's amount is no balance")
            << "transaction"
            << R"({"id":"tx_1","title":"Bread","amount":5})"
            << R"({"id":"tx_1","title":"Bread","amount":6})"
            << R"({"id":"tx_1","title":"Bread","amount":7})" << false << "" << QStringList{"amount"};

        // USD gives 30 + 15 - 10 = 35. EUR changed only on the server and becomes 0, and GBP is
        // new here and joins with 7.
        QTest::newRow("savings: each currency adds up, a new one joins")
            << "savings"
            << R"({"values":{"USD":10,"EUR":5}})"
            << R"({"values":{"USD":30,"EUR":5,"GBP":7}})"
            << R"({"values":{"USD":15,"EUR":0}})" << true << R"({"values":{"USD":35.0,"EUR":0,"GBP":7}})"
            << QStringList();
        // A currency missing from the base counts as zero, so EUR gives 20 + 12.5 - 0 = 32.5.
        QTest::newRow("savings: the same currency added on both sides")
            << "savings"
            << R"({"values":{"USD":0}})"
            << R"({"values":{"USD":0,"EUR":20}})"
            << R"({"values":{"USD":0,"EUR":12.5}})" << true << R"({"values":{"USD":0,"EUR":32.5}})" << QStringList();
        // A removed currency also counts as zero: EUR gives 0 + 15 - 10 = 5. The 5 paid in on the
        // server survives the removal, so the currency returns.
        QTest::newRow("savings: an emptied currency removed here, paid into there")
            << "savings"
            << R"({"values":{"USD":0,"EUR":10}})"
            << R"({"values":{"USD":10}})"
            << R"({"values":{"USD":0,"EUR":15}})" << true << R"({"values":{"USD":10.0,"EUR":5.0}})" << QStringList();

        QTest::newRow("settings: one side each") << "settings"
                                                 << R"({"defaultCurrency":"USD"})"
                                                 << R"({"defaultCurrency":"EUR"})"
                                                 << R"({"defaultCurrency":"USD","weekStart":6})" << true
                                                 << R"({"defaultCurrency":"EUR","weekStart":6})" << QStringList();

        // A deletion against an edit has no field to point at, so the record is unclean with an
        // empty list. The next row is the same case with the sides exchanged.
        QTest::newRow("deleted here, edited there") << "task" << task << ""
                                                    << R"({"id":"t_1","title":"x"})" << false << "" << QStringList();
        QTest::newRow("edited here, deleted there") << "task" << task << R"({"id":"t_1","title":"x"})"
                                                    << "" << false << "" << QStringList();
        // The side that did nothing gives way, so the deletion stands. This is a clean merge whose
        // result is null.
        QTest::newRow("deleted here, untouched there") << "task" << task << "" << task << true << "" << QStringList();
        QTest::newRow("untouched here, deleted there") << "task" << task << task << "" << true << "" << QStringList();
        // Without a base, 90 and 75 do not tell who spent what, so nothing is added up and no
        // field is named.
        QTest::newRow("no base: the user chooses")
            << "account"
            << ""
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":90})"
            << R"({"id":"acc_1","name":"Cash","currency":"USD","balance":75})" << false << "" << QStringList();
        // Equal data needs no base to be clean.
        QTest::newRow("no base, the same data") << "task"
                                                << "" << task << task << true << task << QStringList();
    }
    void merge() {
        QFETCH(QString, kind);
        QFETCH(QString, base);
        QFETCH(QString, mine);
        QFETCH(QString, server);
        QFETCH(bool, clean);
        QFETCH(QString, merged);
        QFETCH(QStringList, fields);
        const auto result = syncing::mergeRecord(kind, parsed(base), parsed(mine), parsed(server));
        QCOMPARE(result.clean, clean);
        // The fields are compared for clean rows too, where the list must be empty.
        QCOMPARE(result.fields, fields);
        if (clean) {
            QCOMPARE(plain(result.merged), plain(parsed(merged)));
            // The same merge seen from the other side gives the same record (up to the order of keys).
            const auto mirrored = syncing::mergeRecord(kind, parsed(base), parsed(server), parsed(mine));
            // Mirroring matters because both devices may merge the same pair with the roles
            // exchanged. If the results differed, the two would not settle on one record.
            QVERIFY(mirrored.clean);
            QCOMPARE(plain(mirrored.merged, true), plain(result.merged, true));
        }
    }

    // The user's answer settles only the colliding fields; what one side changed alone stays.
    void answerKeepsTheOtherChanges() {
        // Only title collides. Priority changed here alone and isDone there alone, so both results
        // below have 🔥 and true, and just the title follows the answer.
        const Json base = json(R"({"id":"t_1","title":"bread","isDone":false,"priority":"⭐"})");
        const Json mine = json(R"({"id":"t_1","title":"rye","isDone":false,"priority":"🔥"})");
        const Json server = json(R"({"id":"t_1","title":"wheat","isDone":true,"priority":"⭐"})");
        const auto keepMine = syncing::mergeRecord("task", base, mine, server, Collisions::KeepMine);
        QVERIFY(keepMine.clean);
        // The texts are compared without sorting, so this also checks that the keys keep the order
        // of the inputs.
        QCOMPARE(keepMine.merged.dump(), json(R"({"id":"t_1","title":"rye","isDone":true,"priority":"🔥"})").dump());
        const auto keepServer = syncing::mergeRecord("task", base, mine, server, Collisions::KeepServer);
        QCOMPARE(keepServer.merged.dump(), json(R"({"id":"t_1","title":"wheat","isDone":true,"priority":"🔥"})").dump());
        // The collision is still reported after the answer has settled it.
        QCOMPARE(keepServer.fields, QStringList{"title"});
        // Deletion against an edit: the chosen side whole.
        QVERIFY(syncing::mergeRecord("task", base, nullptr, server, Collisions::KeepMine).merged.is_null());
        // A deletion cannot be mixed with an edit. KeepMine gives null above, and KeepServer gives
        // the server's record unchanged, with nothing taken from the base.
        QVERIFY(syncing::mergeRecord("task", base, nullptr, server, Collisions::KeepServer).merged == server);
    }

    void baseFileRoundTrip() {
        QTemporaryDir dir;
        // The base file lies in the same directory as the state file, with only the name changed.
        const QString path = MergeBases::pathBeside(dir.filePath("sync_state.json"));
        QCOMPARE(path, dir.filePath("sync_base.json"));
        MergeBases bases;
        // Each base is stored with the version at which it was confirmed. A later confirm for the
        // same id replaces the earlier one, which the two calls for task:t_1 rely on.
        bases.confirm("acc:acc_1", 7, json(R"({"id":"acc_1","balance":12.5})"));
        bases.confirm("task:t_1", 3, json(R"({"id":"t_1"})"));
        bases.confirm("task:t_1", 9, nullptr); // deleted on the server: no base
        QVERIFY(bases.changed());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(bases.encoded()));
        // Closing flushes the buffered bytes. Without it, load could read an incomplete file.
        f.close();

        MergeBases loaded;
        loaded.load(path);
        // Loading is not a change, so freshly loaded bases do not ask to be written again.
        QVERIFY(!loaded.changed());
        // Three calls leave one base, because the null for task:t_1 removed what version 3 had
        // stored.
        QCOMPARE(loaded.size(), 1u);
        QVERIFY(loaded.baseFor("acc:acc_1", 7));
        QCOMPARE((*loaded.baseFor("acc:acc_1", 7))["balance"].get<double>(), 12.5);
        // A later version than the state remembers is what the document holds; an earlier one is not a base.
        QVERIFY(loaded.baseFor("acc:acc_1", 6));
        // The base was stored at version 7, so it answers for 6 and 7 but not for 8: the state has
        // seen a version whose data this file does not hold.
        QVERIFY(!loaded.baseFor("acc:acc_1", 8));
        QVERIFY(!loaded.baseFor("task:t_1", 3));

        // Entries of another shape are left out; a file that is not JSON is an error.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // An entry needs a text id, a whole-number version and an object. Only "a" has all three;
        // the others lack the data, have the version as text, have a list as data, or are not a
        // list at all.
        f.write(R"([["a",1,{"x":1}],["b",1],["c","1",{}],["d",2,[1]],{"e":1}])");
        f.close();
        loaded.load(path);
        // The size is 1 and not 2, so loading replaces the earlier content and acc:acc_1 is gone.
        QCOMPARE(loaded.size(), 1u);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("{broken");
        f.close();
        // Broken JSON must be told apart from odd entries: those are skipped quietly, while this
        // reaches the caller as an exception.
        QVERIFY_THROWS_EXCEPTION(std::exception, loaded.load(path));
    }

    void fieldTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::newRow("title") << "task"
                               << "title"
                               << R"({"title":"Buy bread"})" << true << "Title"
                               << "Buy bread";
        QTest::newRow("title ar") << "task"
                                  << "title"
                                  << R"({"title":"خبز"})" << false << "العنوان"
                                  << "خبز";
        // True gets a mark and a word, while false in the next row is the word alone.
        QTest::newRow("done") << "task"
                              << "isDone"
                              << R"({"isDone":true})" << true << "Done"
                              << "✅ Yes";
        QTest::newRow("not done ar") << "task"
                                     << "isDone"
                                     << R"({"isDone":false})" << false << "تم الإنجاز"
                                     << "لا";
        QTest::newRow("sub-tasks") << "task"
                                   << "subtasks"
                                   << R"({"subtasks":[{},{}]})" << true << "Sub-tasks"
                                   << "2 sub-tasks";
        // A key missing from the data still has a name, and its value is a dash. This occurs when
        // one side has dropped the key.
        QTest::newRow("missing") << "task"
                                 << "doneKey"
                                 << R"({"title":"x"})" << true << "Done on"
                                 << "—";
        // The currency sign comes from another field of the same record, which is why the whole
        // record is passed and not just the value.
        QTest::newRow("balance") << "account"
                                 << "balance"
                                 << R"({"currency":"EUR","balance":12.5})" << true << "Balance"
                                 << "12.50 €";
        // The name depends on the kind as well as the key: the title of a transaction is labelled
        // differently from the title of a task.
        QTest::newRow("transaction title") << "transaction"
                                           << "title"
                                           << R"({"title":"Rent"})" << false << "الوصف"
                                           << "Rent";
        QTest::newRow("savings") << "savings"
                                 << "values"
                                 << R"({"values":{"USD":1,"EUR":2.5}})" << true << "Savings"
                                 << "1.00 $، 2.50 €";
        // An unknown key serves as its own name, and its text value is shown without JSON quotes,
        // so a field added later can still be displayed.
        QTest::newRow("unknown key") << "task"
                                     << "colour"
                                     << R"({"colour":"red"})" << true << "colour"
                                     << "red";
    }
    void fieldTexts() {
        QFETCH(QString, kind);
        QFETCH(QString, field);
        QFETCH(QString, data);
        QFETCH(bool, english);
        QFETCH(QString, name);
        QFETCH(QString, value);
        // fieldName returns the name in both languages, and in() picks one.
        QCOMPARE(syncing::fieldName(kind, field).in(english), name);
        QCOMPARE(syncing::fieldValueText(kind, field, Json::parse(data.toStdString()), english), value);
    }
};

// As in the other test program, no GUI application is started, and the .moc include belongs to the
// class defined above.
QTEST_GUILESS_MAIN(TestRecordMerge)
#include "test_record_merge.moc"
