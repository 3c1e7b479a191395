// The server losing history (a restored backup, records forgotten after the trash time) and the order in which
// a device writes its document and its sync state, against the real server over TLS on loopback.

#include "sync_device.h"

#include <sqlite3.h>

#include <QTest>

using namespace synctest;

namespace {

QString taskTitle(const NotebookData& data, const QString& id) {
    for (const auto& [day, list] : data.tasks)
        for (const auto& t : list)
            if (t->id == id)
                return t->title;
    return {};
}

void setTitle(NotebookData& data, const QString& id, const QString& title) {
    for (auto& [day, list] : data.tasks)
        for (auto& t : list)
            if (t->id == id)
                t->title = title;
}

void removeTask(NotebookData& data, const QString& id) {
    for (auto& [day, list] : data.tasks)
        std::erase_if(list, [&](const auto& t) { return t->id == id; });
}

// Copies one SQLite database over another with the online backup API, as `sqlite3 .backup` and `.restore` do;
// the server keeps running meanwhile.
void copyDatabase(const QString& from, const QString& to) {
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    QCOMPARE(sqlite3_open(from.toUtf8().constData(), &source), SQLITE_OK);
    QCOMPARE(sqlite3_open(to.toUtf8().constData(), &target), SQLITE_OK);
    sqlite3_busy_timeout(target, 5000);
    sqlite3_busy_timeout(source, 5000);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
    QVERIFY(backup);
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(backup, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            QTest::qWait(20);
    } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
    sqlite3_backup_finish(backup);
    sqlite3_close(target);
    sqlite3_close(source);
    QCOMPARE(rc, SQLITE_DONE);
}

void serverForgetsDeletions(const QString& database) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const int rc = sqlite3_exec(db, "DELETE FROM records WHERE deleted = 1; UPDATE accounts SET purged_seq = seq;",
                                nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

// What the server holds for the account: id → data text, live records only.
std::map<std::string, std::string> serverRecords(Device& device) {
    auto answer = run(device.api->call("GET", "/v1/sync?since=0", std::nullopt, *device.sync->token));
    std::map<std::string, std::string> out;
    if (!answer.value)
        return out;
    for (const auto& r : (*answer.value)["records"])
        out[r["id"].get<std::string>()] = r["data"].dump();
    return out;
}

// A device that uses the same account without signing in again (a copy of the other's token).
void joinAccount(Device& device, const Device& from) {
    device.sync->mode = "account";
    device.sync->username = from.sync->username;
    device.sync->token = from.sync->token;
}

} // namespace

class TestServerRestore : public QObject {
    Q_OBJECT
    TestServer server_;

private slots:
    void initTestCase() { server_.start(); }
    void cleanupTestCase() {
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    void workAfterABackupSurvivesItsRestore() {
        Device a(server_.url, server_.pem);
        Device b(server_.url, server_.pem);
        QVERIFY(a.signUp("restore_pair"));
        a.edit([](NotebookData& d) {
            for (const char* id : {"t_1", "t_2", "t_3", "t_4", "t_5"})
                addTask(d, "2026-6-1", id, QStringLiteral("old %1").arg(id));
        });
        a.attach();
        joinAccount(b, a);
        b.attach();
        converge(a, b);

        QTemporaryDir backups;
        const QString backup = backups.filePath("backup.db");
        copyDatabase(server_.database(), backup);

        // After the backup: edits, creations and a deletion on both devices, all confirmed by the server.
        a.edit([](NotebookData& d) {
            setTitle(d, "t_1", "edited on a");
            addTask(d, "2026-6-2", "t_a", "made on a");
            removeTask(d, "t_2");
        });
        b.edit([](NotebookData& d) {
            setTitle(d, "t_3", "edited on b");
            addTask(d, "2026-6-2", "t_b", "made on b");
        });
        converge(a, b);
        const QString beforeRestore = a.recordsText();

        copyDatabase(backup, server_.database());

        // Meanwhile both devices change t_4 (a conflict once the server is back) and b edits t_5 alone.
        a.edit([](NotebookData& d) { setTitle(d, "t_4", "four on a"); });
        b.edit([](NotebookData& d) {
            setTitle(d, "t_4", "four on b");
            setTitle(d, "t_5", "five on b");
        });
        b.answers = {true};
        a.answers = {true};
        converge(a, b);

        // Nothing made or changed after the backup was lost, and the server holds the newest of everything.
        QCOMPARE(taskTitle(a.data, "t_1"), QString("edited on a"));
        QCOMPARE(taskTitle(a.data, "t_3"), QString("edited on b"));
        QCOMPARE(taskTitle(b.data, "t_a"), QString("made on a"));
        QCOMPARE(taskTitle(a.data, "t_b"), QString("made on b"));
        QVERIFY(taskTitle(b.data, "t_2").isEmpty());
        QCOMPARE(taskTitle(a.data, "t_5"), QString("five on b"));
        // Changed on both devices: exactly one of them was asked, and its answer (keep mine) holds everywhere.
        QCOMPARE(a.dialogsShown + b.dialogsShown, 1);
        const QString four = taskTitle(a.data, "t_4");
        QCOMPARE(four, a.dialogsShown ? QString("four on a") : QString("four on b"));
        QVERIFY(beforeRestore != a.recordsText());

        const auto held = serverRecords(a);
        QCOMPARE(held.size(), std::size_t(syncing::localRecords(a.data).list().size()));
        QVERIFY(held.at("task:t_1").find("edited on a") != std::string::npos);
        QVERIFY(held.at("task:t_b").find("made on b") != std::string::npos);
        QVERIFY(!held.count("task:t_2"));

        // A third device that joins now gets the same notebook.
        Device c(server_.url, server_.pem);
        joinAccount(c, a);
        c.attach();
        c.settle();
        QCOMPARE(c.recordsText(), a.recordsText());
    }

    void purgedAndMadeAgainIsPulled() {
        Device a(server_.url, server_.pem);
        Device b(server_.url, server_.pem);
        QVERIFY(a.signUp("purge_pair"));
        a.edit([](NotebookData& d) { addTask(d, "2026-7-1", "t_p", "first life"); });
        a.attach();
        joinAccount(b, a);
        b.attach();
        converge(a, b);

        // b is away while the task is deleted, forgotten by the server and made again under the same id.
        b.detach();
        a.edit([](NotebookData& d) { removeTask(d, "t_p"); });
        a.settle();
        serverForgetsDeletions(server_.database());
        a.edit([](NotebookData& d) { addTask(d, "2026-7-1", "t_p", "second life"); });
        a.settle();
        b.attach();
        converge(a, b);
        QCOMPARE(taskTitle(b.data, "t_p"), QString("second life"));

        // Edited again on a: b, which remembers the new version now, takes the change as news.
        a.edit([](NotebookData& d) { setTitle(d, "t_p", "third"); });
        converge(a, b);
        QCOMPARE(taskTitle(b.data, "t_p"), QString("third"));
    }

    // Every time the state file is written, the saved document holds what it names: a kill at any point between
    // the two saves leaves a state that is behind the document, never ahead of it.
    void stateFileNeverAheadOfTheDocument() {
        Device a(server_.url, server_.pem);
        Device b(server_.url, server_.pem);
        QVERIFY(a.signUp("order_pair"));
        a.edit([](NotebookData& d) {
            for (int i = 0; i < 40; ++i)
                addTask(d, "2026-8-1", QStringLiteral("t_o%1").arg(i), "one");
        });
        a.attach();
        a.settle();

        joinAccount(b, a);
        int checks = 0;
        QStringList faults;
        connect(b.sync.get(), &VelmoraSync::stateSaved, this, [&] {
            ++checks;
            QFile doc(b.documentPath());
            QMap<QString, QString> saved;
            if (doc.open(QIODevice::ReadOnly))
                for (const QString& line : QString::fromUtf8(doc.readAll()).split('\n', Qt::SkipEmptyParts))
                    saved.insert(line.section('=', 0, 0), line.section('=', 1));
            VelmoraSync onDisk(b.api, b.statePath());
            onDisk.load();
            for (const auto& [id, entry] : onDisk.meta) {
                if (id == QLatin1String("task:t_o9"))
                    continue; // edited here too: the document holds this device's newer text
                const bool ok = entry.hash.isEmpty() ? !saved.contains(id) : saved.value(id) == entry.hash;
                if (!ok)
                    faults << id;
            }
        });
        b.attach();
        b.settle();
        QCOMPARE(taskTitle(b.data, "t_o7"), QString("one"));

        // Changes, deletions, and a conflict settled by taking the other device's version.
        for (int round = 0; round < 3; ++round) {
            a.edit([round](NotebookData& d) {
                for (int i = 0; i < 40; i += 3)
                    setTitle(d, QStringLiteral("t_o%1").arg(i), QStringLiteral("round %1").arg(round));
                removeTask(d, QStringLiteral("t_o%1").arg(round + 1));
            });
            a.settle();
            b.settle();
        }
        a.edit([](NotebookData& d) { setTitle(d, "t_o9", "a wins"); });
        a.settle();
        b.answers = {false};
        b.edit([](NotebookData& d) { setTitle(d, "t_o9", "b loses"); });
        b.settle();
        QCOMPARE(taskTitle(b.data, "t_o9"), QString("a wins"));
        QCOMPARE(b.dialogsShown, 1);
        QVERIFY(checks >= 5);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(' ')));
    }
};

QTEST_GUILESS_MAIN(TestServerRestore)
#include "test_server_restore.moc"
