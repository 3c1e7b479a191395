/*
 * Checks the state that VelmoraSync keeps between runs: which files it accepts, what it writes
 * back, and how sign-in, logout, profiles and conflict answers change it. A typical test sets
 * fields on one sync object, saves, then reads the JSON or loads it into a second object on the
 * same path. The client points at a closed port, so server calls fail and the local effects show
 * alone. The tests share two temporary folders, and init() removes the state file before each one.
 * Callbacks such as localRecords link the sync object to a NotebookData owned by the test.
 */
#include "run_task.h"

#include "core/notebook_data.h"
#include "platform/token_protection.h"
#include "sync/apply_remote.h"
#include "sync/screen_sync.h"
#include "sync/velmora_sync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace synctest;

namespace {

// A missing or unreadable file gives an empty array, just as an empty file does.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has to return void, because a failing QVERIFY leaves the function with a bare return.
void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// A client for an address where nothing listens: every call is offline.
std::shared_ptr<VelmoraApi> offlineApi() {
    // Listening without a port number lets the system pick a free one. The port must be read
    // before close(), since a server that is not listening reports 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return std::make_shared<HttpVelmoraApi>(QStringLiteral("https://127.0.0.1:%1").arg(port), QByteArray());
}

} // namespace

class TestSyncState : public QObject {
    Q_OBJECT
    QTemporaryDir config_;
    // Kept apart from config_, so the test of the token key can show that the key is not stored
    // beside the state file.
    QTemporaryDir dir_;
    QString file() const { return dir_.filePath("sync_state.json"); }

private slots:
    void initTestCase() {
        QVERIFY(config_.isValid() && dir_.isValid());
        // Set before any test runs, so the token key that a save creates lands in the temporary
        // folder and not in the user's own settings.
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    }
    // Qt Test calls this before every test function and every data row, so no row sees the file of
    // the one before. The result of remove() is ignored because the file is often not there.
    void init() { QFile::remove(file()); }

    void noFileMeansNoChoice() {
        VelmoraSync sync(offlineApi(), file());
        sync.load();
        QVERIFY(!sync.mode);
        QCOMPARE(sync.cursor, 0);
        QVERIFY(!sync.signedIn());
        // With no path at all, loading and choosing must still work in memory.
        VelmoraSync noFolder(offlineApi(), std::nullopt);
        noFolder.load();
        noFolder.chooseGuest();
        QCOMPARE(*noFolder.mode, QString("guest"));
    }

    // An empty mode or username stands for "not set". The unreadable column says whether the load
    // is expected to log a warning; a wrong value can also be dropped quietly, and then the column
    // is false.
    void loadRules_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("showUsername");
        QTest::addColumn<qint64>("cursor");
        QTest::addColumn<QStringList>("metaIds");
        QTest::addColumn<bool>("unreadable");
        // The missing username voids the whole file: cursor 5 is expected as 0, and the choice is
        // gone, yet no warning is logged.
        QTest::newRow("account without username")
            << QByteArray(R"({"mode":"account","token":"abc","cursor":5,"meta":{"savings":[1,"x","savings"]}})") << ""
            << "" << false << qint64(0) << QStringList{} << false;
        QTest::newRow("showUsername not a boolean") << QByteArray(R"({"mode":"guest","showUsername":"yes"})") << "guest"
                                                    << "" << false << qint64(0) << QStringList{} << false;
        // The fraction is cut off, not rounded: 12.9 loads as 12.
        QTest::newRow("cursor with a fraction") << QByteArray(R"({"mode":"guest","cursor":12.9})") << "guest"
                                                << "" << false << qint64(12) << QStringList{} << false;
        // Only a list of three elements counts as an entry. "a" has two and "c" is an object, so
        // "b" alone remains, and its version 4.7 does not disqualify it.
        QTest::newRow("meta entries of other shapes skipped")
            << QByteArray(
                   R"({"mode":"account","username":"sam","token":"t","meta":{"a":[3,"abc"],"b":[4.7,"h","task"],"c":{"x":1}}})")
            << "account"
            << "sam" << false << qint64(0) << QStringList{"b"} << false;
        QTest::newRow("meta not an object") << QByteArray(R"({"mode":"guest","meta":[1]})") << "guest"
                                            << "" << false << qint64(0) << QStringList{} << false;
        // The mode is read before the cursor, so the error stops the load while the cursor is
        // still 0 and the 9 is never taken.
        QTest::newRow("mode a number ends the load") << QByteArray(R"({"mode":3,"cursor":9})") << ""
                                                     << "" << false << qint64(0) << QStringList{} << true;
        // Pins the reading order. Mode, username and showUsername come before the cursor and
        // survive; the text "7" is not converted but ends the load, so the well-formed meta entry
        // after it is not read.
        QTest::newRow("cursor a text keeps what came before")
            << QByteArray(
                   R"({"mode":"guest","username":"kim","showUsername":true,"cursor":"7","meta":{"a":[1,"h","task"]}})")
            << "guest"
            << "kim" << true << qint64(0) << QStringList{} << true;
        QTest::newRow("not json") << QByteArray("{mode") << ""
                                  << "" << false << qint64(0) << QStringList{} << true;
        QTest::newRow("not an object") << QByteArray("[1]") << ""
                                       << "" << false << qint64(0) << QStringList{} << true;
    }
    void loadRules() {
        QFETCH(QByteArray, text);
        QFETCH(QString, mode);
        QFETCH(QString, username);
        QFETCH(bool, showUsername);
        QFETCH(qint64, cursor);
        QFETCH(QStringList, metaIds);
        QFETCH(bool, unreadable);
        write(file(), text);
        // Must be registered before load(), because it covers messages still to come. The test
        // also fails if the warning never arrives.
        if (unreadable)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Sync file unreadable: "));
        VelmoraSync sync(offlineApi(), file());
        sync.load();
        // value_or turns an unset value into an empty string, which is how the rows write it.
        QCOMPARE(sync.mode.value_or(QString()), mode);
        QCOMPARE(sync.username.value_or(QString()), username);
        QCOMPARE(sync.showUsername, showUsername);
        QCOMPARE(sync.cursor, cursor);
        QStringList ids;
        for (const auto& [id, entry] : sync.meta)
            ids << id;
        QCOMPARE(ids, metaIds);
        if (mode.isEmpty() && !unreadable)
            QVERIFY(!sync.token);        // "account" without a username: no choice, no token
        QCOMPARE(readAll(file()), text); // loading never changes the file
    }

    void saveWritesCompactOrderedStateWithProtectedToken() {
        VelmoraSync sync(offlineApi(), file());
        // The second argument is expected back as mergeOnFirstSync after the reload below.
        sync.signedInWith(
            Json::parse(R"({"token":"tok-secret","username":"sam","displayName":"Sam","showUsername":true})"), true);
        sync.cursor = 42;
        sync.meta.insertOrAssign("task:t_1", Meta{3, "-1f", "task"});
        sync.meta.insertOrAssign("savings", Meta{1, "", "savings"});
        sync.epoch = "5eed";
        sync.save();
        const QByteArray text = readAll(file());
        QVERIFY(!text.contains("tok-secret"));
        // A save writes its text to this neighbouring file first, so none may be left over once it
        // has succeeded.
        QVERIFY(!QFile::exists(file() + ".tmp"));
        const Json state = Json::parse(text.toStdString());
        std::vector<std::string> keys;
        for (const auto& [k, v] : state.items())
            keys.push_back(k);
        // The order matters as well as the names. The check relies on Json iterating in insertion
        // order, as a sorted object would put "cursor" first.
        QCOMPARE(keys, (std::vector<std::string>{"mode", "username", "displayName", "showUsername", "token", "cursor",
                                                 "mergeOnFirstSync", "meta", "epoch"}));
        QVERIFY(!text.contains(' ') || !text.contains(": ")); // compact
        // Entries keep their insertion order too, and each is written as the three-element list
        // that the loader accepts.
        QCOMPARE(state["meta"].dump(), std::string(R"({"task:t_1":[3,"-1f","task"],"savings":[1,"","savings"]})"));
        // The prefix marks a protected token. A stored token without it is taken as clear text, as
        // the next test shows.
        QVERIFY(QString::fromStdString(state["token"].get<std::string>()).startsWith("v1:"));

        // The key lives outside the data folder, readable by the user alone.
        const QFileInfo key(config_.filePath("Tarnwick/token.key"));
        QVERIFY(key.exists());
        // Masks out the owner's bits, so the comparison fails if group or others can read or write
        // the key.
        QCOMPARE(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());

        // A second object shares no memory with the first, so whatever it holds came through the
        // file, including the token turned back into clear text.
        VelmoraSync again(offlineApi(), file());
        again.load();
        QVERIFY(again.signedIn());
        QCOMPARE(*again.token, QString("tok-secret"));
        QCOMPARE(*again.username, QString("sam"));
        QCOMPARE(again.displayName, QString("Sam"));
        QVERIFY(again.showUsername);
        QVERIFY(again.mergeOnFirstSync);
        QCOMPARE(again.cursor, 42);
        QCOMPARE(again.meta.find("task:t_1")->hash, QString("-1f"));
        QCOMPARE(again.epoch, QString("5eed"));
    }

    void clearTokenFromAnOlderFileIsKeptAndProtectedOnSave() {
        // This token has no "v1:" prefix, so load() must take it as it stands; the next save then
        // replaces it with the protected form.
        write(file(), R"({"mode":"account","username":"old","token":"plain-old-token"})");
        VelmoraSync sync(offlineApi(), file());
        sync.load();
        QCOMPARE(*sync.token, QString("plain-old-token"));
        sync.save();
        QVERIFY(!readAll(file()).contains("plain-old-token"));
        VelmoraSync again(offlineApi(), file());
        again.load();
        QCOMPARE(*again.token, QString("plain-old-token"));
        // The right prefix alone is not enough: a value that cannot be unprotected must give no
        // token.
        QVERIFY(!token_protection::unprotect("v1:AAAA"));
    }

    // Saving returns no error to the caller. The failure shows only as a logged warning, and the
    // choice stays in memory.
    void saveFailureIsADiagnosticOnly() {
        VelmoraSync sync(offlineApi(), dir_.filePath("missing/folder/sync_state.json"));
        sync.chooseGuest(); // saves
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Sync save failed: "));
        sync.save();
        QCOMPARE(*sync.mode, QString("guest"));

        // A save that fails half-way leaves the last state file whole.
        VelmoraSync saved(offlineApi(), file());
        saved.chooseGuest();
        const QByteArray before = readAll(file());
        // A folder under the temporary file's name makes opening it for writing fail, whatever
        // rights the user has.
        QVERIFY(QDir().mkpath(file() + ".tmp")); // the new text cannot be written
        saved.cursor = 7;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Sync save failed: "));
        saved.save();
        QCOMPARE(readAll(file()), before);
        // init() removes only the state file, so a folder left here would make the saves of later
        // tests fail.
        QVERIFY(QDir(file() + ".tmp").removeRecursively());
    }

    void logoutWhileOfflineSignsOutLocally() {
        VelmoraSync sync(offlineApi(), file());
        sync.signedInWith(Json::parse(R"({"token":"t","username":"sam"})"), false);
        sync.meta.insertOrAssign("savings", Meta{1, "x", "savings"});
        sync.conflicts.push_back(SyncConflict{"savings", "savings", nullptr, nullptr, 2});
        const int revision = sync.conflictRevision();
        // The server cannot be told, but that failure must not reach the caller or stop the local
        // sign-out.
        QVERIFY(!runVoid(sync.logout()));
        QVERIFY(!sync.mode && !sync.token && !sync.username);
        QVERIFY(sync.meta.empty() && sync.conflicts.empty());
        // Emptying the conflict list has to raise the revision, so that code comparing revisions
        // notices the change.
        QVERIFY(sync.conflictRevision() > revision);
        const Json state = Json::parse(readAll(file()).toStdString());
        // The keys must be present with null values: state is const, and operator[] on a const
        // object may not be used for a missing key.
        QVERIFY(state["mode"].is_null());
        QVERIFY(state["token"].is_null());
    }

    void profileRules() {
        VelmoraSync sync(offlineApi(), std::nullopt);
        sync.username = "sam";
        sync.displayName = "Sam";
        sync.showUsername = true;
        // Absent and null fields are not treated alike. The username stays when absent and the
        // display name when null, but an absent showUsername falls back to false.
        sync.takeProfile(Json::parse(R"({"displayName":null})"));
        QCOMPARE(*sync.username, QString("sam"));
        QCOMPARE(sync.displayName, QString("Sam"));
        QVERIFY(!sync.showUsername);
        // A field of the wrong type throws to the caller, unlike a missing one.
        QVERIFY_THROWS_EXCEPTION(std::exception, sync.takeProfile(Json::parse(R"({"username":5})")));
        QVERIFY_THROWS_EXCEPTION(std::exception, sync.signedInWith(Json::parse(R"({"token":5})"), false));
        // refreshProfile ignores failures, offline included.
        sync.mode = "account";
        sync.token = "t";
        QVERIFY(!runVoid(sync.refreshProfile()));
        QCOMPARE(*sync.username, QString("sam"));
    }

    void secondScreenKeepsTheCallbacks() {
        VelmoraSync sync(offlineApi(), std::nullopt);
        NotebookData first;
        NotebookData second;
        bool open1 = false;
        bool open2 = false;
        // The screen holds plain pointers, so the data and the flag passed in must outlive the
        // ScreenSync that uses them.
        auto screenOf = [](NotebookData& data, bool& open) {
            ScreenSync::Screen s;
            s.data = &data;
            s.conflictDialogOpen = &open;
            return s;
        };
        // Declared after sync and the data, so the owners are destroyed before either of them.
        QObject owner1;
        QObject owner2;
        auto* link1 = new ScreenSync(screenOf(first, open1), sync, {}, &owner1);
        first.savings.insertOrAssign("USD", 1.0);
        QCOMPARE(sync.localRecords().find("savings")->data["values"]["USD"].get<double>(), 1.0);
        // The newer screen takes over the callbacks while the older one is still attached.
        // Detaching the older one afterwards must leave them alone and stop only its own timer.
        auto* link2 = new ScreenSync(screenOf(second, open2), sync, {}, &owner2);
        link1->detach();
        QVERIFY(sync.localRecords && sync.applyRemote && sync.mergeRemote);
        QVERIFY(!link1->tickTimer()->isActive() && link2->tickTimer()->isActive());
        // USD was put into the first notebook only, so its absence shows that the callback now
        // reads the second.
        QVERIFY(!sync.localRecords().find("savings")->data["values"].contains("USD"));
        link2->detach();
        QVERIFY(!sync.localRecords && !sync.applyRemote && !sync.mergeRemote && !sync.onSignedOutRemotely &&
                !sync.saveDocument);
    }

    void keepMineWhileOfflineBecomesAPendingChangeOnTheServersVersion() {
        VelmoraSync sync(offlineApi(), file());
        sync.signedInWith(Json::parse(R"({"token":"t","username":"sam"})"), false);
        NotebookData data;
        data.savings.insertOrAssign("USD", 5.0);
        // Captures the notebook by reference, so the records reflect its content at the moment of
        // each call.
        sync.localRecords = [&data] { return syncing::localRecords(data); };
        const Json remote = Json::parse(R"({"values":{"USD":9.0}})");
        sync.meta.insertOrAssign("savings", Meta{3, "old", "savings"});
        const SyncConflict conflict{"savings", "savings", Json::parse(R"({"values":{"USD":5.0}})"), remote, 7};
        sync.conflicts.push_back(conflict);
        QVERIFY(!runVoid(sync.resolve(conflict, true)));
        QVERIFY(sync.conflicts.empty());
        QCOMPARE(sync.meta.find("savings")->version, 7);
        // The stored hash is that of the server's data with USD 9, not of the local 5. The local
        // record therefore still counts as changed and is sent with base 7, the version the
        // conflict carried.
        QCOMPARE(sync.meta.find("savings")->hash, syncing::recordHash(remote));
        const Json pending = sync.pendingChanges();
        bool found = false;
        for (const auto& c : pending)
            if (c["id"] == "savings") {
                found = true;
                QCOMPARE(c["base"].get<int>(), 7);
                QCOMPARE(c["data"]["values"]["USD"].get<double>(), 5.0);
            }
        // Without this flag a list lacking the savings record would pass, since the checks in the
        // loop would not run.
        QVERIFY(found);
        // Saved at once.
        VelmoraSync again(offlineApi(), file());
        again.load();
        QCOMPARE(again.meta.find("savings")->version, 7);
    }

    void anAnswerToAConflictThatChangedMeanwhileChangesNothing() {
        VelmoraSync sync(offlineApi(), file());
        sync.signedInWith(Json::parse(R"({"token":"t","username":"sam"})"), false);
        NotebookData data;
        data.savings.insertOrAssign("USD", 5.0);
        sync.localRecords = [&data] { return syncing::localRecords(data); };
        // Installed so that a wrongly applied answer would really change the notebook and be
        // caught below.
        sync.applyRemote = [&data](const SyncRecord& r) { return syncing::applyRecord(data, r); };
        sync.meta.insertOrAssign("savings", Meta{3, "old", "savings"});
        const SyncConflict shown{"savings", "savings", Json::parse(R"({"values":{"USD":5.0}})"),
                                 Json::parse(R"({"values":{"USD":9.0}})"), 7};
        const SyncConflict newer{"savings", "savings", shown.local, Json::parse(R"({"values":{"USD":12.0}})"), 8};
        // Both answers must be harmless: false would take the server's 9, true would move the
        // stored version from 3 to 7.
        for (const bool keepMine : {false, true}) {
            // Replaced by a newer server version while the question was open: it stays, to be asked again.
            sync.conflicts = {newer};
            QVERIFY(!runVoid(sync.resolve(shown, keepMine)));
            QCOMPARE(sync.conflicts.size(), 1u);
            QCOMPARE(sync.conflicts.front().version, 8);
            // Settled by a pull while the question was open: nothing is applied.
            sync.conflicts.clear();
            QVERIFY(!runVoid(sync.resolve(shown, keepMine)));
            QCOMPARE(sync.meta.find("savings")->version, 3);
            // A missing USD entry reads as 0 and so fails too; only the untouched 5 passes.
            QCOMPARE(data.savings.find("USD") ? *data.savings.find("USD") : 0.0, 5.0);
        }
    }

    void deviceNameIsOsAndHost() {
        const QString host = QSysInfo::machineHostName();
        QCOMPARE(VelmoraSync::deviceName(),
                 host.isEmpty() ? QSysInfo::productType() : QSysInfo::productType() + " • " + host);
    }
};

QTEST_GUILESS_MAIN(TestSyncState)
#include "test_sync_state.moc"
