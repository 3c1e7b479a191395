// The account flows of the app against the real server over TLS on loopback: sign-up with the code computed
// from the returned setup key, sign-in with merge and with leave, wrong codes and the lock, the profile, the
// trash, sign-out while offline and account deletion. Each device has its own data folder.

#include "sync/sync_device.h"

#include "account/switchable_api.h"

#include "account/account_flows.h"
#include "account/trash_rows.h"
#include "core/app_storage.h"
#include "core/notebook_json.h"
#include "sync/apply_remote.h"
#include "sync/auth_error_text.h"
#include "wallet/amounts.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace synctest;
using accounttest::SwitchableApi;

namespace {

// The file once the save thread wrote what it was handed.
QByteArray readFile(const QString& path) {
    AppStorage::waitForSaves();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Json stateFile(const QString& path) {
    return Json::parse(readFile(path).toStdString());
}

std::string errorCode(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.error();
    } catch (...) {
        return "not an ApiException";
    }
}

// A device's notebook document in its own data folder (APPDATA points there while the device is used).
struct Folder {
    QTemporaryDir dir;
    QByteArray previous = qgetenv("APPDATA");
    bool used = false;
    void use() {
        qputenv("APPDATA", dir.path().toUtf8());
        AppStorage::reload();
        used = true;
    }
    // The folder in use before comes back, so nothing is written into this one once it is removed.
    ~Folder() {
        if (!used)
            return;
        qputenv("APPDATA", previous);
        AppStorage::reload();
    }
    QString document() const { return dir.filePath("Tarnwick/notebook_data.json"); }
    QString syncFile() const { return dir.filePath("Tarnwick/sync_state.json"); }
    void writeDocument(const QByteArray& text) {
        QDir().mkpath(dir.filePath("Tarnwick"));
        QFile f(document());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

const QByteArray kGuestNotebook = R"({"version":1,"settings":{"isEnglish":true,"paperTheme":2},
    "tasks":{"2026-3-1":[{"id":"t_guest","title":"guest task","priority":"⭐","isDone":false}]}})";

} // namespace

class TestServerAccount : public QObject {
    Q_OBJECT
    TestServer server_;
    QTemporaryDir home_;
    int names_ = 0;

    QString freshName() { return QStringLiteral("user_%1").arg(++names_); }

    // Signs up through the engine's own calls, as the form does; the code comes from the returned key.
    std::unique_ptr<Authenticator> signUpWithForm(VelmoraSync& sync, const QString& typedName) {
        auto started = run(sync.signupStart(typedName, QStringLiteral("  Tester  ")));
        if (started.error)
            return nullptr;
        const Json answer = *started.value;
        auto auth = std::make_unique<Authenticator>(answer["secret"].get<std::string>());
        auto finished = runVoid(sync.signupFinish(QString::fromStdString(answer["enrollId"].get<std::string>()),
                                                  QStringLiteral(" ") + auth->nextCode() + QStringLiteral(" ")));
        return finished ? nullptr : std::move(auth);
    }

private slots:
    void initTestCase() {
        // Token keys and data folders stay in temporary folders, never the real home.
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
        server_.start();
    }
    void cleanupTestCase() {
        AppStorage::reload();
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    void signUpWithTheReturnedKey() {
        Device device(server_.url, server_.pem);
        auto started = run(device.sync->signupStart(QStringLiteral(" @New_Reader "), QStringLiteral(" Abu  Nadwan ")));
        QVERIFY(!started.error);
        const Json answer = *started.value;
        // The QR code is a PNG image of the authenticator link.
        QImage qr;
        QVERIFY(qr.loadFromData(account::dataUrlBytes(QString::fromStdString(answer["qr"].get<std::string>())), "PNG"));
        QVERIFY(qr.width() > 20);
        const QString secret = QString::fromStdString(answer["secret"].get<std::string>());
        QCOMPARE(account::groupedSetupKey(secret).remove(' '), secret);

        // A wrong first code tells how many tries are left; the right one signs the device in.
        const QString enrollId = QString::fromStdString(answer["enrollId"].get<std::string>());
        const auto wrong = runVoid(device.sync->signupFinish(enrollId, QStringLiteral("000000")));
        QCOMPARE(errorCode(wrong), std::string("wrong_code"));
        QVERIFY(authErrorText(wrong, true).startsWith("Wrong code. "));
        QVERIFY(!device.sync->signedIn());
        Authenticator auth(secret.toStdString());
        QVERIFY(!runVoid(device.sync->signupFinish(enrollId, auth.nextCode())));

        QVERIFY(device.sync->signedIn());
        QCOMPARE(*device.sync->username, QStringLiteral("new_reader"));
        QCOMPARE(device.sync->displayName, QStringLiteral("Abu Nadwan"));
        QVERIFY(!device.sync->mergeOnFirstSync);
        const Json saved = stateFile(device.statePath());
        QVERIFY(saved["mode"] == "account");
        QVERIFY(saved["username"] == "new_reader");

        // The same name is now taken, whatever its capitals.
        Device other(server_.url, server_.pem);
        auto taken = run(other.sync->signupStart(QStringLiteral("NEW_READER"), QStringLiteral("Other")));
        QCOMPARE(errorCode(taken.error), std::string("username_taken"));
    }

    // Sign-in on a second device that was used without an account: its data merges into the account, or goes
    // aside (a dated copy stays) while the notebook fills from the server.
    void signInMergesOrLeavesTheDeviceData_data() {
        QTest::addColumn<bool>("merge");
        QTest::newRow("merge") << true;
        QTest::newRow("leave") << false;
    }
    void signInMergesOrLeavesTheDeviceData() {
        QFETCH(bool, merge);
        const QString name = freshName();
        Device first(server_.url, server_.pem);
        auto auth = signUpWithForm(*first.sync, name);
        QVERIFY(auth);
        first.attach();
        first.edit([](NotebookData& d) { addTask(d, "2026-3-1", "t_first", "from the first computer"); });
        first.settle();

        Folder folder;
        folder.writeDocument(kGuestNotebook);
        folder.use();
        QVERIFY(AppStorage::hasUserData());
        auto api = std::make_shared<HttpVelmoraApi>(server_.url, server_.pem);
        VelmoraSync second(api, folder.syncFile());
        second.chooseGuest();
        QVERIFY(!runVoid(second.login(QStringLiteral("@") + name.toUpper(), auth->nextCode())));
        QVERIFY(second.signedIn() && second.mergeOnFirstSync);

        account::prepareNotebookAfterAuth(
            merge ? account::AuthOutcome::loggedInMerge : account::AuthOutcome::loggedInLeave, &second);
        const QStringList copies =
            QDir(folder.dir.filePath("Tarnwick")).entryList({"notebook_data.before-login-*.json"}, QDir::Files);
        QCOMPARE(copies.size(), merge ? 0 : 1);
        QCOMPARE(AppStorage::hasUserData(), merge);
        QVERIFY(AppStorage::savedEnglish()); // the settings stay either way

        // The new notebook screen loads the document and syncs.
        Device device(server_.url, server_.pem);
        device.sync = std::make_unique<VelmoraSync>(api, folder.syncFile());
        device.sync->load();
        device.sync->debounceMs = 20;
        device.data = NotebookData();
        notebook::loadFrom(device.data, *AppStorage::loaded());
        device.attach();
        device.settle();
        first.settle();
        QCOMPARE(taskIds(device.data, "2026-3-1").contains("t_first"), true);
        QCOMPARE(taskIds(device.data, "2026-3-1").contains("t_guest"), merge);
        QCOMPARE(taskIds(first.data, "2026-3-1").contains("t_guest"), merge);
        QVERIFY(!device.sync->mergeOnFirstSync);
    }

    void wrongCodesCountDownThenLock() {
        const QString name = freshName();
        Device owner(server_.url, server_.pem);
        QVERIFY(signUpWithForm(*owner.sync, name));
        Device device(server_.url, server_.pem);
        QStringList texts;
        std::exception_ptr last;
        for (int i = 0; i < 5; ++i) {
            last = runVoid(device.sync->login(name, QStringLiteral("000000")));
            texts << authErrorText(last, true);
        }
        QCOMPARE(texts.first(), QStringLiteral("Wrong code. 4 tries left."));
        QCOMPARE(texts[3], QStringLiteral("Wrong code. 1 tries left."));
        QCOMPARE(errorCode(last), std::string("locked"));
        QCOMPARE(texts.last(), QStringLiteral("Too many wrong codes. Try again in 15 minutes."));
        QCOMPARE(authErrorText(last, false), QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد 15 دقيقة."));
        QVERIFY(!device.sync->signedIn());
        QVERIFY(!QFile::exists(device.statePath())); // nothing was saved for a failed sign-in

        auto unknown = runVoid(device.sync->login(QStringLiteral("nobody_here"), QStringLiteral("123456")));
        QCOMPARE(errorCode(unknown), std::string("no_account"));
    }

    void profileSaveReachesOtherDevices() {
        const QString name = freshName();
        Device device(server_.url, server_.pem);
        auto auth = signUpWithForm(*device.sync, name);
        QVERIFY(auth);
        QVERIFY(!runVoid(device.sync->updateProfile(QStringLiteral("  Layla  "), true)));
        QCOMPARE(device.sync->displayName, QStringLiteral("Layla"));
        QVERIFY(device.sync->showUsername);
        QVERIFY(stateFile(device.statePath())["displayName"] == "Layla");

        Device other(server_.url, server_.pem);
        QVERIFY(other.logIn(name, *auth));
        runVoid(other.sync->refreshProfile());
        QCOMPARE(other.sync->displayName, QStringLiteral("Layla"));
        QVERIFY(other.sync->showUsername);

        // The server refuses what the form's own check refuses.
        const auto refused = runVoid(device.sync->updateProfile(QStringLiteral(" x "), false));
        QCOMPARE(errorCode(refused), std::string("bad_name"));
        QCOMPARE(device.sync->displayName, QStringLiteral("Layla"));
    }

    void trashRestoresADeletedTask() {
        Device device(server_.url, server_.pem);
        QVERIFY(signUpWithForm(*device.sync, freshName()));
        device.attach();
        device.edit([](NotebookData& d) {
            addTask(d, "2026-3-1", "t_keep", "keep me");
            addTask(d, "2026-3-1", "t_gone", "call the bank");
        });
        device.settle();
        auto empty = run(device.sync->fetchTrash());
        QVERIFY(!empty.error && empty.value->empty());

        device.edit([](NotebookData& d) {
            std::erase_if(d.tasks["2026-3-1"], [](const auto& t) { return t->id == "t_gone"; });
        });
        device.settle();
        auto trash = run(device.sync->fetchTrash());
        QVERIFY(!trash.error);
        QCOMPARE(trash.value->size(), std::size_t(1));
        const account::TrashRow row = account::trashRow(trash.value->front(), true);
        QCOMPARE(row.id, QStringLiteral("task:t_gone"));
        QCOMPARE(row.title, QStringLiteral("📝 call the bank"));
        QCOMPARE(row.detail, wallet::fmtDate(QDateTime::currentDateTime())); // deleted today, local date

        QVERIFY(!runVoid(device.sync->restoreFromTrash(row.id)));
        // The restore's own pass brought the task back.
        QVERIFY(taskIds(device.data, "2026-3-1").contains("t_gone"));
        auto after = run(device.sync->fetchTrash());
        QVERIFY(!after.error && after.value->empty());
        device.settle(); // the pass the restored task scheduled ends before the device goes
    }

    void signOutWhileOfflineLosesOnlyWhatWasPending() {
        Folder folder;
        folder.writeDocument(kGuestNotebook);
        folder.use();
        auto api =
            std::make_shared<SwitchableApi>(std::make_shared<HttpVelmoraApi>(server_.url, server_.pem), server_.pem);
        VelmoraSync sync(api, folder.syncFile());
        QVERIFY(signUpWithForm(sync, freshName()));
        const QString token = *sync.token;

        api->offline = true;
        NotebookData data;
        addTask(data, "2026-3-2", "t_new", "not uploaded");
        sync.localRecords = [&data] { return syncing::localRecords(data); };
        sync.applyRemote = [&data](const SyncRecord& r) { return syncing::applyRecord(data, r); };
        runVoid(sync.sync());
        QCOMPARE(sync.status(), SyncStatus::offline);
        QVERIFY(sync.hasPendingChanges()); // what the sign-out dialog warns about

        runVoid(account::signOutAndEmpty(sync));
        QVERIFY(!sync.mode && !sync.token && !sync.username);
        const Json saved = stateFile(folder.syncFile());
        QVERIFY(saved["mode"].is_null() && saved["token"].is_null());
        // The document keeps only its settings.
        const Json document = Json::parse(readFile(folder.document()).toStdString());
        QCOMPARE(QString::fromStdString(document.dump()),
                 QStringLiteral(R"({"version":1,"settings":{"isEnglish":true,"paperTheme":2}})"));

        // The server never heard of the sign-out: the old token still works there.
        HttpVelmoraApi direct(server_.url, server_.pem);
        auto me = run(direct.call("GET", "/v1/me", std::nullopt, token));
        QVERIFY(!me.error);
    }

    void signOutOnlineEndsTheToken() {
        Device device(server_.url, server_.pem);
        QVERIFY(signUpWithForm(*device.sync, freshName()));
        const QString token = *device.sync->token;
        runVoid(account::signOutAndEmpty(*device.sync));
        HttpVelmoraApi direct(server_.url, server_.pem);
        auto me = run(direct.call("GET", "/v1/me", std::nullopt, token));
        QVERIFY(me.threw<ApiException>());
        QCOMPARE(me.exception<ApiException>().status(), 401);
    }

    void deleteAccountWithWrongThenRightCode() {
        const QString name = freshName();
        Device device(server_.url, server_.pem);
        auto auth = signUpWithForm(*device.sync, name);
        QVERIFY(auth);
        const auto wrong = runVoid(device.sync->deleteAccount(QStringLiteral("000000")));
        QCOMPARE(errorCode(wrong), std::string("wrong_code"));
        QCOMPARE(authErrorText(wrong, false), QStringLiteral("الرمز غير صحيح. بقيت 4 محاولات."));
        QVERIFY(device.sync->signedIn()); // nothing changed

        QVERIFY(!runVoid(device.sync->deleteAccount(QStringLiteral(" ") + auth->nextCode())));
        QVERIFY(!device.sync->mode && !device.sync->token);
        QVERIFY(stateFile(device.statePath())["mode"].is_null());
        Device again(server_.url, server_.pem);
        const auto gone = runVoid(again.sync->login(name, auth->nextCode()));
        QCOMPARE(errorCode(gone), std::string("no_account"));
    }
};

QTEST_MAIN(TestServerAccount)
#include "test_server_account.moc"
