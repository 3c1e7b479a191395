/*
 * Checks the path from notebook data to the list of changes a sync pass has to send. localRecords
 * cuts the notebook into ordered records with an index by id, recordHash fingerprints the
 * canonical form of each one, and pendingChanges compares those fingerprints with the ones kept in
 * the meta map. The remaining tests cover the containers underneath: LocalRecords must keep its
 * order and index true through edits, and RecordCache must give the same records as a fresh cut.
 * Each test builds its own data, so they can run in any order.
 */
#include "sync_fixture.h"

#include "sync/sync_records.h"

#include "support/heavy_notebook.h"
#include "support/notebook_editor.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <random>

using namespace synctest;

namespace {

// The fingerprint computed the plain way: FNV-1a over the compact dump of the canonical form.
QString referenceHash(const Json& data) {
    // The canonical form comes first, so that 12.0 and 12 give the same bytes and therefore the
    // same fingerprint.
    const std::string text = syncing::canon(data).dump();
    std::uint64_t h = 0xcbf29ce484222325ULL;
    // The bytes must be unsigned. A UTF-8 byte such as 0xD8 held in a signed char would be
    // extended to 0xFFFFFFFFFFFFFFD8 and flip the upper bits of h as well.
    for (const unsigned char c : text) {
        h ^= c;
        // The product wraps modulo 2^64, which unsigned arithmetic guarantees and FNV-1a relies
        // on.
        h *= 0x100000001b3ULL;
    }
    return syncing::signedHex(h);
}

// Builds the entry of a record that is confirmed at this version. The stored hash equals the
// current one, so the record counts as unchanged until its data differs.
Meta metaFor(const SyncRecord& r, qint64 version) {
    return Meta{version, syncing::recordHash(r.data), r.kind};
}

} // namespace

class TestSyncRecords : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before canonicalForm and runs that test once per row. The column names
    // and types here must match its QFETCH lines.
    void canonicalForm_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole double") << R"({"a":5.0})"
                                      << R"({"a":5})";
        QTest::newRow("negative zero") << R"({"a":-0.0})"
                                       << R"({"a":0})";
        QTest::newRow("fraction stays") << R"({"a":12.5})"
                                        << R"({"a":12.5})";
        // This row and the next pin the limit from both sides: a whole double below 10^15 becomes
        // an integer, while 10^15 itself stays a float and is dumped with an exponent.
        QTest::newRow("below 10^15") << R"({"a":999999999999999.0})"
                                     << R"({"a":999999999999999})";
        QTest::newRow("10^15 stays float") << R"({"a":1e15})"
                                           << R"({"a":1e+15})";
        // Also shows that the conversion reaches into nested arrays and objects: the 2.0 inside
        // the array becomes 2, while 3.5 one level deeper stays.
        QTest::newRow("key order kept") << R"({"b":1.0,"a":[2.0,{"c":3.5}]})"
                                        << R"({"b":1,"a":[2,{"c":3.5}]})";
        QTest::newRow("others unchanged") << R"({"t":"x","i":7,"b":true,"n":null})"
                                          << R"({"t":"x","i":7,"b":true,"n":null})";
    }
    void canonicalForm() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // The dumped texts are compared, not the Json values, because 5 and 5.0 are equal as
        // values and the difference would go unnoticed.
        QCOMPARE(QString::fromStdString(syncing::canon(Json::parse(input.toStdString())).dump()), expected);
    }

    void fingerprintRules() {
        // A null value has no fingerprint. The empty string is kept free for this, and in the meta
        // map it marks a record that is deleted. An empty object is real data and gets a real
        // hash.
        QCOMPARE(syncing::recordHash(Json()), QString());
        QCOMPARE(syncing::recordHash(Json::object()), referenceHash(json("{}")));
        // FNV-1a of the two bytes "{}", computed by hand: basis ^ '{' * prime ^ '}' * prime.
        std::uint64_t h = 0xcbf29ce484222325ULL;
        h = (h ^ '{') * 0x100000001b3ULL;
        h = (h ^ '}') * 0x100000001b3ULL;
        // Unlike the check against referenceHash, this one uses neither canon nor dump, so a
        // mistake in either cannot cancel itself out.
        QCOMPARE(syncing::recordHash(Json::object()), syncing::signedHex(h));
        QCOMPARE(syncing::recordHash(json(R"({"balance":12.0})")), syncing::recordHash(json(R"({"balance":12})")));
        QVERIFY(syncing::recordHash(json(R"({"balance":12.5})")) != syncing::recordHash(json(R"({"balance":12})")));
        // Key order is part of the fingerprint. The same members in another order would be
        // reported as a change, so records must be built with their keys in a fixed order.
        QVERIFY(syncing::recordHash(json(R"({"a":1,"b":2})")) != syncing::recordHash(json(R"({"b":2,"a":1})")));
    }

    void fingerprintMatchesCompactDump_data() {
        QTest::addColumn<QString>("data");
        // The doubled backslashes leave JSON escapes for the parser. The row covers both sides of
        // the control range: 0x1f is dumped as an escape, 0x7f as the raw byte.
        QTest::newRow("escapes") << "{\"t\":\"a\\\"b\\\\c\\n\\t\\r\\b\\f\\u0001\\u001f\\u007f\"}";
        QTest::newRow("non-ascii") << R"({"title":"اشترِ خبزاً 🔥","day":"2026-1-9"})";
        // Mixes the number forms: 18446744073709551615 is the largest unsigned 64-bit value and
        // does not fit a signed one, 1e300 is too large to become an integer, and 2.0 must be
        // hashed as 2.
        QTest::newRow("numbers") << R"({"a":0.1,"b":-3.25,"c":1e300,"d":-12,"e":18446744073709551615,"f":2.0})";
        QTest::newRow("nested") << R"({"subtasks":[{"id":"t_1","isDone":false},{"x":[]}],"o":{}})";
    }
    void fingerprintMatchesCompactDump() {
        QFETCH(QString, data);
        const Json j = Json::parse(data.toStdString());
        QCOMPARE(syncing::recordHash(j), referenceHash(j));
    }

    // The 64 bits are read as a signed number and written as a sign and a magnitude. All bits set
    // is -1, so the text is "-1" and not sixteen f digits. For 2^63 the magnitude does not fit a
    // signed 64-bit integer, so plain signed negation would overflow there.
    void signedHexForms() {
        QCOMPARE(syncing::signedHex(0), QString("0"));
        QCOMPARE(syncing::signedHex(255), QString("ff"));
        QCOMPARE(syncing::signedHex(~std::uint64_t(0)), QString("-1"));
        QCOMPARE(syncing::signedHex(std::uint64_t(1) << 63), QString("-8000000000000000"));
        QCOMPARE(syncing::signedHex(std::numeric_limits<std::int64_t>::max()), QString("7fffffffffffffff"));
    }

    void emptyNotebookHasSavingsAndSettingsOnly() {
        NotebookData data;
        data.savings.insertOrAssign("USD", 0.0);
        const LocalRecords records = syncing::localRecords(data);
        QCOMPARE(idsOf(records), QStringList({"savings", "settings"}));
        // The value stays 0.0 here because record data is kept as it is. Whole doubles are folded
        // only when the fingerprint is made.
        QCOMPARE(records.find("savings")->data.dump(), std::string(R"({"values":{"USD":0.0}})"));
        QCOMPARE(records.find("settings")->data.dump(), std::string(R"({"defaultCurrency":"USD"})"));
        // An unset week start leaves its key out of the settings record, and setting it adds the
        // key after the currency.
        data.weekStart = 6;
        QCOMPARE(syncing::localRecords(data).find("settings")->data.dump(),
                 std::string(R"({"defaultCurrency":"USD","weekStart":6})"));
    }

    void recordsInNotebookOrderWithDay() {
        NotebookData data;
        // The later day is added first on purpose: the expected order starts with t_2, so days
        // follow the order they were added in, not the calendar.
        addTask(data, "2026-1-9", "t_2", "second day");
        addTask(data, "2026-1-8", "t_1", "first");
        addAppt(data, "2026-1-9", "a_1", "dentist");
        addAccount(data, "acc_1", "Main", "USD", 5);
        addTx(data, "tx_1", "Main", 2);
        data.installments.push_back(std::make_unique<InstallmentPlan>("inst_1", "Phone", "Main", 300.0, PaymentList{}));
        const LocalRecords records = syncing::localRecords(data);
        // The prefix of an id and the kind of its record are separate names: appt goes with
        // appointment, tx with transaction and plan with installment.
        QCOMPARE(idsOf(records), QStringList({"task:t_2", "task:t_1", "appt:a_1", "acc:acc_1", "tx:tx_1", "plan:inst_1",
                                              "savings", "settings"}));
        const SyncRecord& task = *records.find("task:t_1");
        QCOMPARE(task.kind, QString("task"));
        // The notebook stores the day as the key of the list and not in the task, so the record
        // has to carry it, here as its last member.
        QCOMPARE(task.data.dump(),
                 std::string(R"({"id":"t_1","title":"first","priority":"⭐","isDone":false,"day":"2026-1-8"})"));
        QCOMPARE(records.find("appt:a_1")->kind, QString("appointment"));
        QCOMPARE(records.find("appt:a_1")->data["day"].get<std::string>(), std::string("2026-1-9"));
        QCOMPARE(records.find("plan:inst_1")->kind, QString("installment"));
        QCOMPARE(records.find("tx:tx_1")->kind, QString("transaction"));
    }

    // The same id under two days gives one record. It keeps place 0 from the first day and takes
    // the title "new" from the second.
    void duplicateIdKeepsFirstPositionAndLastData() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_1", "old");
        addTask(data, "2026-1-1", "t_2", "other");
        addTask(data, "2026-1-2", "t_1", "new");
        const LocalRecords records = syncing::localRecords(data);
        // Only the first two ids are compared, as savings and settings follow them.
        QCOMPARE(idsOf(records).mid(0, 2), QStringList({"task:t_1", "task:t_2"}));
        QCOMPARE(records.find("task:t_1")->data["title"].get<std::string>(), std::string("new"));
    }

    void idAfter_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        QTest::newRow("task") << "task:t_1_2"
                              << "t_1_2";
        QTest::newRow("first colon only") << "acc:a:b"
                                          << "a:b";
        QTest::newRow("no colon") << "savings"
                                  << "savings";
        QTest::newRow("empty after") << "tx:"
                                     << "";
    }
    // The cut is at the first colon, so "acc:a:b" gives "a:b". An id without a colon comes back
    // whole.
    void idAfter() {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        QCOMPARE(syncing::idAfter(id), expected);
    }

    // The first pass walks the local records and finds edited and new ones, the second walks the
    // meta map and finds records that are no longer here. Of the entries below, t_edit, t_new and
    // t_gone must come out in that order. The unchanged ones, the two in conflict and the one
    // already deleted on the server must not.
    void pendingChangesTwoPasses() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_same", "unchanged");
        addTask(data, "2026-1-1", "t_edit", "edited");
        addTask(data, "2026-1-1", "t_new", "new");
        addTask(data, "2026-1-1", "t_conf", "in conflict");
        data.savings.insertOrAssign("USD", 0.0);
        const LocalRecords local = syncing::localRecords(data);

        MetaMap meta;
        meta.insertOrAssign("task:t_same", metaFor(*local.find("task:t_same"), 3));
        // The stored hash does not match the current data, so the record counts as edited on top
        // of version 4.
        meta.insertOrAssign("task:t_edit", Meta{4, "123", "task"});
        meta.insertOrAssign("task:t_conf", Meta{2, "456", "task"});
        meta.insertOrAssign("savings", metaFor(*local.find("savings"), 1));
        meta.insertOrAssign("settings", metaFor(*local.find("settings"), 1));
        meta.insertOrAssign("task:t_gone", Meta{7, "789", "task"});
        // The empty hash says the server already has this record as deleted, so its absence here
        // is no news.
        meta.insertOrAssign("tx:tx_gone_on_server", Meta{9, "", "transaction"});
        meta.insertOrAssign("acc:acc_conf_gone", Meta{5, "abc", "account"});
        std::vector<SyncConflict> conflicts{{"task:t_conf", "task", nullptr, nullptr, 3},
                                            {"acc:acc_conf_gone", "account", nullptr, nullptr, 6}};

        const Json changes = syncing::pendingChanges(local, meta, conflicts);
        QCOMPARE(changes.size(), 3u);
        // The dumps are compared as text, so the order of the members in a change is checked along
        // with their values.
        QCOMPARE(changes[0].dump(),
                 (Json{{"id", "task:t_edit"}, {"kind", "task"}, {"base", 4}, {"data", local.find("task:t_edit")->data}})
                     .dump());
        QCOMPARE(changes[1]["id"].get<std::string>(), std::string("task:t_new"));
        // A record without a meta entry has no version to build on and is sent with base 0.
        QCOMPARE(changes[1]["base"].get<int>(), 0);
        // The record itself is gone, so its kind and base can only come from the meta entry, and
        // the change carries a deleted flag in place of data.
        QCOMPARE(changes[2].dump(), std::string(R"({"id":"task:t_gone","kind":"task","base":7,"deleted":true})"));

        QVERIFY(syncing::hasPendingChanges(local, meta));
    }

    void hasPendingChangesCases() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_1", "a");
        const LocalRecords local = syncing::localRecords(data);
        MetaMap meta;
        // The list includes savings and settings, which need entries as well. Without them they
        // would count as new and the first check would fail.
        for (const auto& r : local.list())
            meta.insertOrAssign(r.id, metaFor(r, 1));
        QVERIFY(!syncing::hasPendingChanges(local, meta));
        // Deleted on the server and here: nothing to say.
        meta.insertOrAssign("task:t_old", Meta{3, "", "task"});
        QVERIFY(!syncing::hasPendingChanges(local, meta));
        // Deleted here only.
        meta.insertOrAssign("task:t_old", Meta{3, "1f", "task"});
        QVERIFY(syncing::hasPendingChanges(local, meta));
        // Removes the deletion of the previous case, so that the next answer depends on t_1 alone.
        meta.erase("task:t_old");
        // A record in conflict counts (pendingChanges would skip it).
        meta.insertOrAssign("task:t_1", Meta{1, "other", "task"});
        QVERIFY(syncing::hasPendingChanges(local, meta));
        std::vector<SyncConflict> conflicts{{"task:t_1", "task", nullptr, nullptr, 2}};
        QVERIFY(syncing::pendingChanges(local, meta, conflicts).empty());
    }

    // The entries of the sync state are found whatever their order: records confirmed in the notebook's order, in
    // reverse, shuffled, with ids in their own buffers or sharing the records'.
    void pendingChangesFindEntriesInAnyOrder() {
        NotebookData data;
        // Spreads twelve tasks over three days, so notebook order differs from number order: t_0,
        // t_3, t_6, t_9, then t_1, t_4 and so on.
        for (int i = 0; i < 12; ++i)
            addTask(data, "2026-1-" + QString::number(1 + i % 3), "t_" + QString::number(i), "task");
        const LocalRecords local = syncing::localRecords(data);
        std::vector<const SyncRecord*> order;
        for (const SyncRecord& r : local.list())
            order.push_back(&r);
        // The fixed seed gives the same shuffles on each run, so a failure can be repeated.
        std::mt19937 rng(5);
        // Round 0 keeps the notebook's order, 1 reverses it, 2 shuffles it, and 3 shuffles again
        // and also copies the ids.
        for (int arrangement = 0; arrangement < 4; ++arrangement) {
            if (arrangement == 1)
                std::reverse(order.begin(), order.end());
            if (arrangement >= 2)
                std::shuffle(order.begin(), order.end(), rng);
            MetaMap meta;
            for (const SyncRecord* r : order) {
                // Copying a QString shares its buffer, while building one from the characters
                // allocates a new one. The last round therefore fails if entries are matched by
                // buffer address and not by text.
                const QString id = arrangement == 3 ? QString(r->id.constData(), r->id.size()) : r->id;
                meta.insertOrAssign(id, metaFor(*r, 1));
            }
            QVERIFY(syncing::pendingChanges(local, meta, {}).empty());
            QVERIFY(!syncing::hasPendingChanges(local, meta));
            // Overwrites the existing entry with a hash that does not match. In round 0 order[5]
            // is t_4; after a shuffle it may be savings or settings, which is why only the id is
            // checked below.
            meta.insertOrAssign(order[5]->id, Meta{1, "0", "task"});   // changed here
            meta.insertOrAssign("task:t_gone", Meta{2, "1f", "task"}); // deleted here
            const Json changes = syncing::pendingChanges(local, meta, {});
            QCOMPARE(changes.size(), 2u);
            QCOMPARE(QString::fromStdString(changes[0]["id"].get<std::string>()), order[5]->id);
            QCOMPARE(changes[1]["id"].get<std::string>(), std::string("task:t_gone"));
            QVERIFY(syncing::hasPendingChanges(local, meta));
        }
    }

    // The day is part of the data and not of the id, so a move changes the fingerprint under the
    // same id. It must give one change on base 2, not a deletion and a new record.
    void taskMovedToAnotherDayIsAChangeWithTheSameId() {
        NotebookData data;
        addTask(data, "2026-1-1", "t_1", "a");
        const LocalRecords before = syncing::localRecords(data);
        MetaMap meta;
        for (const auto& r : before.list())
            meta.insertOrAssign(r.id, metaFor(r, 2));
        auto moved = std::move(data.tasks["2026-1-1"].front());
        // The element was moved out above, so its emptied slot has to go before the records are
        // cut again.
        data.tasks["2026-1-1"].clear();
        data.tasks["2026-1-5"].push_back(std::move(moved));
        const Json changes = syncing::pendingChanges(syncing::localRecords(data), meta, {});
        QCOMPARE(changes.size(), 1u);
        QCOMPARE(changes[0]["id"].get<std::string>(), std::string("task:t_1"));
        QCOMPARE(changes[0]["base"].get<int>(), 2);
        QCOMPARE(changes[0]["data"]["day"].get<std::string>(), std::string("2026-1-5"));
    }

    void replaceKeepsOrderAndIndex() {
        LocalRecords records;
        records.add({"a", "k", json(R"({"v":1})")});
        records.add({"b", "k", json(R"({"v":2})")});
        records.add({"c", "k", json(R"({"v":3})")});
        // An empty optional removes the record. c then moves from place 2 to place 1, and the
        // lookup below fails if the index still holds the old place.
        records.replace("a", std::nullopt);
        QCOMPARE(idsOf(records), QStringList({"b", "c"}));
        QCOMPARE(records.find("c")->data["v"].get<int>(), 3);
        // A known id is replaced where it stands, and an unknown one is added at the end.
        records.replace("b", SyncRecord{"b", "k", json(R"({"v":9})")});
        records.replace("d", SyncRecord{"d", "k", json(R"({"v":4})")});
        QCOMPARE(idsOf(records), QStringList({"b", "c", "d"}));
        QCOMPARE(records.find("b")->data["v"].get<int>(), 9);
        QVERIFY(!records.find("a"));
    }

    // Assigning a list keeps the index true whatever moved, and merges a repeated id as adding one by one does.
    void assignGivesWhatAddingGives() {
        // Each call makes a new node, so the two containers below share none and have to agree by
        // content.
        auto node = [](const char* id, int v) {
            return std::make_shared<const LocalRecords::Node>(
                LocalRecords::Node{SyncRecord{id, "k", json(QString(R"({"v":%1})").arg(v).toUtf8().constData())}});
        };
        // Each list follows from the one before: first only the value of b changes, then x pushes
        // everything back by one, then records disappear and swap places, then c repeats. In that
        // list c keeps place 0 and ends with the value 4.
        const std::vector<std::vector<std::pair<const char*, int>>> lists = {{{"a", 1}, {"b", 2}, {"c", 3}},
                                                                             {{"a", 1}, {"b", 5}, {"c", 3}},
                                                                             {{"x", 0}, {"a", 1}, {"b", 5}, {"c", 3}},
                                                                             {{"c", 3}, {"a", 1}},
                                                                             {{"c", 3}, {"a", 1}, {"c", 4}},
                                                                             {{"b", 1}, {"c", 2}},
                                                                             {},
                                                                             {{"d", 7}}};
        // Kept across all the lists, so each assign starts with the index left by the previous
        // one. A new object per list would not show stale entries.
        LocalRecords assigned;
        for (const auto& list : lists) {
            LocalRecords added;
            LocalRecords::Nodes nodes;
            for (const auto& [id, v] : list) {
                nodes.push_back(node(id, v));
                added.add(node(id, v));
            }
            assigned.assign(nodes);
            QCOMPARE(idsOf(assigned), idsOf(added));
            for (const SyncRecord& r : added.list()) {
                QVERIFY(assigned.find(r.id));
                QVERIFY(assigned.find(r.id)->data == r.data);
            }
            // Looks for ids of earlier lists that should be gone. After the last list only d may
            // be found.
            for (const char* gone : {"a", "b", "c", "d", "x"})
                QCOMPARE(assigned.contains(gone), added.contains(gone));
        }
    }

    // The records kept between passes equal the ones cut afresh after any edits, fingerprints included, and a
    // notebook that did not change gives the very same records.
    void cachedRecordsEqualFreshOnesAfterRandomEdits() {
        // Notebook and editor are seeded with fixed numbers, so a failing round can be repeated.
        NotebookData data = makeHeavyNotebook(1, 11);
        NotebookEditor editor(data, 11);
        // Lives through all the rounds, so each call can reuse what it kept from the round before.
        syncing::RecordCache cache;
        for (int round = 0; round < 40; ++round) {
            // Makes one, two or three edits in turn, so the cache also has to cope with several
            // changes between two passes.
            QStringList done;
            for (int n = 1 + round % 3; n > 0; --n)
                done << editor.edit();
            data.touch(); // as every change of the app's data does
            const LocalRecords cached = cache.records(data);
            const LocalRecords fresh = syncing::localRecords(data);
            QCOMPARE(cached.size(), fresh.size());
            for (std::size_t i = 0; i < fresh.size(); ++i) {
                const SyncRecord& a = cached.list()[i];
                const SyncRecord& b = fresh.list()[i];
                // The message names the edits of the round and the first record that differs,
                // which is what is needed to find an edit the cache missed.
                QVERIFY2(
                    a.id == b.id && a.kind == b.kind && a.data == b.data,
                    qPrintable(
                        QString("round %1 after %2: record %3 (%4)").arg(round).arg(done.join(", ")).arg(i).arg(b.id)));
                // Guards against a fingerprint left over from before an edit: the data could be
                // right while its kept hash is old.
                QCOMPARE(cached.hashAt(i), syncing::recordHash(b.data));
                // Compares addresses, so an equal record at another place does not pass.
                QCOMPARE(cached.find(b.id), &a); // the index kept between passes finds every record at its place
            }
            const LocalRecords again = cache.records(data);
            // Nothing was touched since the last call, so the first record must be the same
            // object. The size is checked first because an empty list has no element 0.
            QVERIFY(again.size() == 0 || &again.list()[0] == &cached.list()[0]); // shared, not made again
        }
    }
};

// These tests use no widgets, so the main function without a GUI application is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestSyncRecords)
#include "test_sync_records.moc"
