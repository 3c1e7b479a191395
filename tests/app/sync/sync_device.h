#pragma once

// A device for the end-to-end sync tests: its own data folder (sync_state.json), its own notebook, the real
// server client, the real engine and the screen link, with the conflict dialog answered by a script.

#include "authenticator.h"
#include "run_task.h"
#include "server_process.h"
#include "sync_fixture.h"

#include "sync/screen_sync.h"
#include "sync/velmora_sync.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>

namespace synctest {

// The real server over TLS on loopback, with its data in a temporary folder.
struct TestServer {
    QTemporaryDir dir;
    std::unique_ptr<velmora::test::ServerProcess> process;
    QByteArray pem;
    QString url;

    void start(const std::vector<std::string>& extra = {"--rate-limit", "100000"}) {
        process = std::make_unique<velmora::test::ServerProcess>(std::filesystem::path(dir.path().toStdString()),
                                                                 std::string(), extra);
        QFile cert(QString::fromStdString(process->certFile()));
        QVERIFY(cert.open(QIODevice::ReadOnly));
        pem = cert.readAll();
        url = QStringLiteral("https://127.0.0.1:%1").arg(process->port());
    }
    QString database() const { return dir.filePath("velmora.db"); }
};

// The real client, with a log of what was asked of it (method, path, number of changes sent).
class RecordingApi final : public VelmoraApi {
public:
    struct Call {
        QString method;
        QString path;
        std::size_t changes = 0;
    };
    explicit RecordingApi(std::shared_ptr<VelmoraApi> inner) : inner_(std::move(inner)) {}
    QCoro::Task<Json> call(QString method, QString path, std::optional<Json> body = std::nullopt,
                           std::optional<QString> token = std::nullopt) override {
        std::size_t changes = 0;
        if (body && body->is_object() && body->contains("changes"))
            changes = (*body)["changes"].size();
        calls.push_back({method, path, changes});
        co_return co_await inner_->call(std::move(method), std::move(path), std::move(body), std::move(token));
    }
    std::vector<Call> calls;

private:
    std::shared_ptr<VelmoraApi> inner_;
};

struct Device {
    QTemporaryDir folder;
    NotebookData data;
    bool conflictOpen = false;
    int saves = 0;
    std::shared_ptr<RecordingApi> api;
    std::unique_ptr<VelmoraSync> sync;
    std::unique_ptr<QObject> screen;
    ScreenSync* link = nullptr;
    std::deque<bool> answers; // the user's answers to conflict dialogs, in order; keep mine when none is left
    int dialogsShown = 0;
    std::vector<SyncConflict> asked; // the conflicts the dialogs showed, in order
    QStringList notices;

    Device(const QString& url, const QByteArray& pem)
        : api(std::make_shared<RecordingApi>(std::make_shared<HttpVelmoraApi>(url, pem))),
          sync(std::make_unique<VelmoraSync>(api, folder.filePath("sync_state.json"))) {
        sync->debounceMs = 20;
        data.savings.insertOrAssign("USD", 0.0);
        addAccount(data, "acc_1", "Main Account", "USD", 0);
    }
    ~Device() { detach(); }

    QString statePath() const { return folder.filePath("sync_state.json"); }
    // The notebook as last saved: one line per record, its id and fingerprint.
    QString documentPath() const { return folder.filePath("notebook_records.txt"); }
    bool writeDocument() {
        QFile f(documentPath());
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(recordsText().toUtf8()) >= 0;
    }

    void attach() {
        screen = std::make_unique<QObject>();
        ScreenSync::Screen s;
        s.data = &data;
        s.saveAndRedraw = [this] {
            writeDocument();
            saved();
        };
        s.saveNow = [this] { return writeDocument(); };
        s.redraw = [] {};
        s.isEnglish = [] { return true; };
        s.conflictDialogOpen = &conflictOpen;
        ScreenSync::Views views;
        views.askConflict = [this](const SyncConflict& conflict) -> QCoro::Task<bool> {
            ++dialogsShown;
            asked.push_back(conflict);
            bool keepMine = true;
            if (!answers.empty()) {
                keepMine = answers.front();
                answers.pop_front();
            }
            co_return keepMine;
        };
        views.notice = [this](const QString& text, NoticeTone, int) { notices << text; };
        link = new ScreenSync(std::move(s), *sync, std::move(views), screen.get());
    }
    void detach() {
        if (link)
            link->detach();
        screen.reset();
        link = nullptr;
    }

    // What the notebook screen does after each saved change.
    void saved() {
        ++saves;
        sync->scheduleSync();
    }
    template <class F> void edit(F&& change) {
        change(data);
        data.touch();
        writeDocument();
        saved();
    }

    // Runs passes until none is running and no conflict dialog is open.
    void settle() {
        runVoid(sync->sync());
        QTRY_VERIFY_WITH_TIMEOUT(!sync->passRunning && !conflictOpen && !sync->debounceTimerActive(), 30000);
        runVoid(sync->sync());
        QTRY_VERIFY_WITH_TIMEOUT(!sync->passRunning && !conflictOpen, 30000);
    }

    // ---- account ----
    std::unique_ptr<Authenticator> signUp(const QString& username) {
        Json start = Json::object();
        start["username"] = username.toStdString();
        start["displayName"] = "Tester";
        auto started = run(api->call("POST", "/v1/signup/start", start));
        if (!started.value)
            return nullptr;
        auto auth = std::make_unique<Authenticator>((*started.value)["secret"].get<std::string>());
        Json finish = Json::object();
        finish["enrollId"] = (*started.value)["enrollId"];
        finish["code"] = auth->nextCode().toStdString();
        finish["device"] = VelmoraSync::deviceName().toStdString();
        auto finished = run(api->call("POST", "/v1/signup/finish", finish));
        if (!finished.value)
            return nullptr;
        sync->signedInWith(*finished.value, false);
        return auth;
    }
    bool logIn(const QString& username, Authenticator& auth) {
        Json body = Json::object();
        body["username"] = username.toStdString();
        body["code"] = auth.nextCode().toStdString();
        body["device"] = "test device";
        auto answer = run(api->call("POST", "/v1/login", body));
        if (!answer.value)
            return false;
        sync->signedInWith(*answer.value, true);
        return true;
    }

    QString recordsText() const {
        QStringList lines;
        const LocalRecords records = syncing::localRecords(data);
        for (const auto& r : records.list())
            lines << r.id + QLatin1Char('=') + syncing::recordHash(r.data);
        lines.sort();
        return lines.join(QLatin1Char('\n'));
    }
};

// Lets two devices settle in turns until both hold the same records with nothing left to send.
inline void converge(Device& a, Device& b, int rounds = 3) {
    for (int round = 0; round < rounds; ++round) {
        a.settle();
        b.settle();
    }
    QCOMPARE(a.recordsText(), b.recordsText());
    QVERIFY(a.sync->pendingChanges().empty());
    QVERIFY(b.sync->pendingChanges().empty());
}

} // namespace synctest
