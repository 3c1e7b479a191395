// The views of the sync link on a real notebook screen against the real server: the conflict dialog shown for a
// task changed on two devices, its answer reaching the pass, and the notice bar shown when the server ends the
// device's token.

#include "sync_device.h"

#include "core/app_storage.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "shell/ui/app_root.h"
#include "shell/ui/sync_frame_hook.h"
#include "shell/ui/tarnwick_screen.h"
#include "sync/ui/conflict_dialog.h"

#include <QLabel>
#include <QPushButton>

using namespace synctest;

namespace {

// Searches the whole widget tree under w, so labels inside nested layouts and frames are found
// too. Callers only test whether a text is present, so the result relies on no particular order.
QStringList labels(QWidget* w) {
    QStringList texts;
    for (QLabel* l : w->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

// Gives the title of the first match. An unknown id gives a null string, so a comparison with a
// real title fails with a readable message instead of crashing.
QString titleOf(const NotebookData& data, const QString& id) {
    for (const auto& [day, list] : data.tasks)
        for (const auto& t : list)
            if (t->id == id)
                return t->title;
    return {};
}

} // namespace

class TestServerSyncViews : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    QTemporaryDir data_;
    TestServer server_;

private slots:
    // The environment has to point at the temporary directories before AppStorage::reload() runs,
    // so that whatever it takes from these variables lies there and not in the user's own folders.
    void initTestCase() {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
        qputenv("APPDATA", data_.path().toUtf8());
        AppStorage::reload();
        TarnwickApp::applyTheme();
        installSyncFrameHook();
        server_.start();
    }
    // The process is checked first because this also runs when the server did not start.
    // WEXITSTATUS takes the exit code out of the wait status, and a server that ends with anything
    // but 0 fails the run.
    void cleanupTestCase() {
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    // A notebook screen with appSync, one account, and a second device changing the same task.
    void screenShowsTheConflictThenTheSignedOutNotice() {
        // The second device creates the account. Its auth object is kept because the login of the
        // engine below needs a code from it.
        Device other(server_.url, server_.pem);
        auto auth = other.signUp(QStringLiteral("views_user"));
        QVERIFY(auth);
        other.attach();

        auto api = std::make_shared<HttpVelmoraApi>(server_.url, server_.pem);
        VelmoraSync engine(api, QString(data_.filePath("sync_state.json")));
        engine.debounceMs = 20;
        // The global pointer refers to a local object, so it must not outlive this function's
        // engine.
        appSync = &engine;
        QVERIFY(!runVoid(engine.login(QStringLiteral("views_user"), auth->nextCode())));
        engine.mergeOnFirstSync = false;
        {
            // The inner block destroys the screen while the engine still exists and appSync still
            // points to it.
            TarnwickScreen screen(true);
            screen.resize(1366, 788);
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            TarnwickScreenState& state = screen.state();
            state.setState([&] { addTask(state.data(), "2026-3-1", "t_1", "Buy bread"); });
            // Both conditions are needed: right after the edit no pass is running yet because of
            // the debounce delay, and the pending change alone shows that there is still work to
            // wait for.
            QTRY_VERIFY_WITH_TIMEOUT(!engine.passRunning && !engine.hasPendingChanges(), 20000);
            other.settle();
            QCOMPARE(titleOf(other.data, "t_1"), QStringLiteral("Buy bread"));

            // Both devices now hold "Buy bread". The other device settles "Buy milk" before the
            // screen writes "Buy butter" over the same old title, which is what makes the two
            // edits a conflict.
            other.edit([](NotebookData& d) { setTitle(d, "t_1", "Buy milk"); });
            other.settle();
            state.setState([&] {
                for (auto& [day, list] : state.data().tasks)
                    for (auto& t : list)
                        if (t->id == "t_1")
                            t->title = QStringLiteral("Buy butter");
            });
            QTRY_VERIFY_WITH_TIMEOUT(screen.findChild<ConflictDialog*>(), 20000);
            auto* dialog = screen.findChild<ConflictDialog*>();
            QTRY_VERIFY(dialog->isVisible());
            QVERIFY(labels(dialog).contains(QStringLiteral("📝 Buy butter")));
            QVERIFY(labels(dialog).contains(QStringLiteral("📝 Buy milk")));
            // Answering with the other device's version must replace the local "Buy butter" with
            // "Buy milk" in the notebook itself, not just close the dialog.
            dialog->findChild<QPushButton*>("keepOther")->click();
            QTRY_COMPARE_WITH_TIMEOUT(titleOf(state.data(), "t_1"), QStringLiteral("Buy milk"), 20000);
            QTRY_VERIFY(!screen.findChild<ConflictDialog*>());

            // The server ends the token (a sign-out elsewhere): the next pass shows the orange notice.
            auto out = run(api->call("POST", "/v1/logout", Json::object(), *engine.token));
            QVERIFY(!out.error);
            runVoid(engine.sync());
            // The mode is optional, so value_or lets the polling compare it even while it is
            // unset.
            QTRY_COMPARE_WITH_TIMEOUT(engine.mode.value_or(QString()), QStringLiteral("guest"), 20000);
            QTRY_VERIFY(screen.window()->findChild<NoticeBar*>());
            auto* notice = screen.window()->findChild<NoticeBar*>();
            QCOMPARE(notice->text(),
                     QStringLiteral("This device was signed out of the account. Your data is still on this device."));
            QCOMPARE(notice->tone(), NoticeTone::Failure); // orange
            QVERIFY(screen.rect().contains(notice->geometry()));
            // With a height of 788, the lower edge of the bar has to lie below 394.
            QVERIFY(notice->geometry().bottom() > screen.height() / 2);         // at the bottom, over the notebook
            QCOMPARE(titleOf(state.data(), "t_1"), QStringLiteral("Buy milk")); // the data stays
        }
        // Cleared before the engine goes out of scope, so the global does not dangle.
        appSync = nullptr;
    }

private:
    // Changes every task with this id, whatever its day, and does nothing when the id is unknown.
    static void setTitle(NotebookData& data, const QString& id, const QString& title) {
        for (auto& [day, list] : data.tasks)
            for (auto& t : list)
                if (t->id == id)
                    t->title = title;
    }
};

// The test shows real widgets, so it needs the main function that creates a GUI application.
QTEST_MAIN(TestServerSyncViews)
#include "test_server_sync_views.moc"
