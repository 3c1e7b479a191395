// Two devices (two data folders, one account) against the real server over TLS on loopback.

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

// What a server does after its trash time: deleted records are gone and old cursors get a full listing.
void serverForgetsDeletions(const QString& database) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(database.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, "DELETE FROM records WHERE deleted = 1; UPDATE accounts SET purged_seq = seq;",
                                nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

} // namespace

class TestServerSync : public QObject {
    Q_OBJECT
    TestServer server_;

private slots:
    void initTestCase() { server_.start(); }
    void cleanupTestCase() {
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    void twoDevicesConverge() {
        Device a(server_.url, server_.pem);
        Device b(server_.url, server_.pem);
        auto auth = a.signUp("pair_one");
        QVERIFY(auth);
        a.edit([](NotebookData& d) {
            addTask(d, "2026-3-1", "t_1", "write report");
            addTask(d, "2026-3-1", "t_2", "call bank");
            addTask(d, "2026-3-2", "t_4", "water plants");
            addTask(d, "2026-3-2", "t_5", "pay rent");
            addAppt(d, "2026-3-1", "a_1", "dentist");
            addTx(d, "tx_1", "Main Account", 12.5);
        });
        a.attach();
        a.settle();
        QCOMPARE(a.sync->status(), SyncStatus::idle);
        QVERIFY(!QFile(a.statePath()).readAll().contains(a.sync->token->toUtf8()));

        // The second device signs in and merges its own (empty) notebook into the account.
        QVERIFY(b.logIn("pair_one", *auth));
        b.edit([](NotebookData& d) { addTask(d, "2026-3-1", "t_3", "from b"); });
        b.attach();
        converge(a, b);
        QCOMPARE(taskTitle(b.data, "t_1"), QString("write report"));
        QCOMPARE(taskTitle(a.data, "t_3"), QString("from b"));
        QCOMPARE(a.data.accounts.size(), 1u);

        // Edits on both sides, with deletions.
        a.edit([](NotebookData& d) {
            removeTask(d, "t_2");
            addAccount(d, "acc_2", "Card", "EUR", 40);
        });
        b.edit([](NotebookData& d) {
            d.appointments["2026-3-1"].clear();
            d.savings.insertOrAssign("EUR", 15.0);
            d.weekStart = 6;
        });
        converge(a, b);
        QVERIFY(taskTitle(b.data, "t_2").isEmpty());
        QVERIFY(a.data.appointments["2026-3-1"].empty());
        QCOMPARE(b.data.accounts.size(), 2u);
        QCOMPARE(*a.data.savings.find("EUR"), 15.0);
        QCOMPARE(*a.data.weekStart, 6);

        // The same task edited on both devices: b keeps its own version.
        a.edit([](NotebookData& d) { setTitle(d, "t_1", "report (a)"); });
        a.settle();
        b.answers = {true};
        b.edit([](NotebookData& d) { setTitle(d, "t_1", "report (b)"); });
        converge(a, b);
        QCOMPARE(b.dialogsShown, 1);
        QCOMPARE(taskTitle(a.data, "t_1"), QString("report (b)"));

        // Again, and now b takes the other device's version.
        a.edit([](NotebookData& d) { setTitle(d, "t_3", "three (a)"); });
        a.settle();
        b.answers = {false};
        b.edit([](NotebookData& d) { setTitle(d, "t_3", "three (b)"); });
        converge(a, b);
        QCOMPARE(b.dialogsShown, 2);
        QCOMPARE(taskTitle(b.data, "t_3"), QString("three (a)"));
        QVERIFY(b.sync->conflicts.empty());

        // The server forgets its deletions while b is away: b's next pull is a full listing. A task unchanged on b
        // goes; one that b changed meanwhile stays and goes up again as new.
        b.detach();
        a.edit([](NotebookData& d) {
            removeTask(d, "t_4");
            removeTask(d, "t_5");
        });
        a.settle();
        b.edit([](NotebookData& d) { setTitle(d, "t_5", "pay rent (edited on b)"); });
        serverForgetsDeletions(server_.database());
        b.attach();
        converge(a, b);
        QVERIFY(taskTitle(b.data, "t_4").isEmpty());
        QCOMPARE(taskTitle(a.data, "t_5"), QString("pay rent (edited on b)"));

        // The account is deleted from b: a's token no longer counts. a is signed out and keeps every record.
        const QString before = a.recordsText();
        Json code = Json::object();
        code["code"] = auth->nextCode().toStdString();
        QVERIFY(!run(b.api->call("POST", "/v1/account/delete", code, *b.sync->token)).error);
        a.edit([](NotebookData& d) { addTask(d, "2026-3-9", "t_after", "after deletion"); });
        a.settle();
        QCOMPARE(*a.sync->mode, QString("guest"));
        QVERIFY(!a.sync->signedIn() && a.sync->meta.empty());
        QCOMPARE(a.sync->status(), SyncStatus::idle);
        QCOMPARE(a.notices,
                 QStringList{"This device was signed out of the account. Your data is still on this device."});
        QVERIFY(a.recordsText().startsWith(before.left(20)));
        QCOMPARE(taskTitle(a.data, "t_after"), QString("after deletion"));
        VelmoraSync reloaded(a.api, a.statePath());
        reloaded.load();
        QCOMPARE(*reloaded.mode, QString("guest"));
        QVERIFY(!reloaded.token);
    }

    void debounceFoldsEditsIntoOnePass() {
        Device a(server_.url, server_.pem);
        QVERIFY(a.signUp("debounce_user"));
        a.sync->debounceMs = 300;
        a.attach();
        a.settle();
        int passes = 0;
        connect(a.sync.get(), &VelmoraSync::statusChanged, this, [&passes](SyncStatus s) {
            if (s == SyncStatus::syncing)
                ++passes;
        });
        for (int i = 0; i < 10; ++i)
            a.edit([i](NotebookData& d) { addTask(d, "2026-4-1", QStringLiteral("t_d%1").arg(i), "edit"); });
        QTest::qWait(100);
        QCOMPARE(passes, 0);
        QTRY_COMPARE_WITH_TIMEOUT(passes, 1, 5000);
        QTRY_VERIFY(!a.sync->passRunning);
        QVERIFY(a.sync->pendingChanges().empty());

        // A request during a pass folds into exactly one more pass.
        passes = 0;
        a.sync->sync();
        QVERIFY(a.sync->passRunning);
        a.sync->sync();
        a.sync->sync();
        QTRY_VERIFY(!a.sync->passRunning);
        QTest::qWait(50);
        QCOMPARE(passes, 2);
    }

    void largeUploadGoesInSlices() {
        Device a(server_.url, server_.pem);
        QVERIFY(a.signUp("slices_user"));
        a.edit([](NotebookData& d) {
            for (int i = 0; i < 947; ++i) // with acc_1, savings and settings: 950 changes
                addTask(d, "2026-5-1", QStringLiteral("t_s%1").arg(i), "many");
        });
        QCOMPARE(syncing::pendingChanges(syncing::localRecords(a.data), a.sync->meta, {}).size(), 950u);
        a.api->calls.clear();
        a.attach();
        a.settle();
        std::vector<std::size_t> slices;
        for (const auto& c : a.api->calls)
            if (c.method == "POST" && c.path == "/v1/sync")
                slices.push_back(c.changes);
        QCOMPARE(slices, (std::vector<std::size_t>{400, 400, 150}));
        QVERIFY(a.sync->pendingChanges().empty());
        QCOMPARE(a.sync->meta.size(), 950u);

        // A fresh device pulls them all.
        Device b(server_.url, server_.pem);
        b.sync->mode = "account";
        b.sync->username = a.sync->username;
        b.sync->token = a.sync->token;
        b.attach();
        b.settle();
        QCOMPARE(b.data.tasks["2026-5-1"].size(), 947u);
        QCOMPARE(a.recordsText(), b.recordsText());
    }
};

QTEST_GUILESS_MAIN(TestServerSync)
#include "test_server_sync.moc"
