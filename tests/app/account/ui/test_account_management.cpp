// The account inside the notebook, against the real server over TLS on loopback: the sync badge in each
// state, the side menu's account header, sign-out (offline with its warning, and cancelled), account deletion
// with a wrong and then a right code, the profile dialog and the trash.

#include "account/account_ui_fixture.h"
#include "account/switchable_api.h"
#include "sync/sync_device.h"

#include "account/ui/account_controls.h"
#include "account/ui/account_management.h"
#include "account/ui/sync_badge.h"
#include "account/ui/welcome_screen.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "core/screen_state.h"
#include "core/ui/header_bar.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/side_menu.h"
#include "shell/ui/account_frame_hook.h"
#include "shell/ui/app_root.h"
#include "shell/ui/settings_frame_hook.h"
#include "shell/ui/sync_frame_hook.h"
#include "shell/ui/tarnwick_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace accounttest;
using namespace synctest;
using account::ui::SyncBadge;

namespace {

// Saves a picture of the widget only when VELMORA_SHOT_DIR names a folder. Left unset or empty,
// nothing is written, and no test result depends on the picture.
void shoot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Asks for the topmost dialog on every call, so one name can be looked up again after another
// dialog has taken over. Null means no dialog is open or it holds no child of that type and name.
// Callers that use the pointer directly must have waited for the dialog first.
template <class T> T* inDialog(const char* name) {
    PaperDialog* dialog = PaperDialog::topmost();
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// An empty result covers four cases alike: no dialog, no such label, a hidden label and a label
// without text. Waiting for a non-empty text therefore waits until the label is really on show.
QString textOf(const char* name) {
    auto* label = inDialog<QLabel>(name);
    return label && label->isVisible() ? label->text() : QString();
}

} // namespace

// The tests share one server but no notebook: each builds its own Session, with a fresh data
// folder and, unless it is a guest, a newly signed-up user.
class TestAccountManagement : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    // Started once in initTestCase and kept for the whole run, so accounts made by earlier tests
    // are still there when later ones sign up.
    TestServer server_;
    // Counts sign-ups to keep usernames distinct on the shared server. It is raised before use, so
    // the first is manage_1 and the next manage_2; guest sessions take no number.
    int names_ = 0;

    // A signed-in notebook in the app root, in its own data folder.
    struct Session {
        // The order of these members matters. They are destroyed from last to first, so the window
        // goes before the engine it works with, and the data folder goes last.
        DataFolder folder;
        std::shared_ptr<SwitchableApi> api;
        std::unique_ptr<ScopedEngine> engine;
        // Gives the codes for this account from the secret received at sign-up. It stays null in a
        // guest session.
        std::unique_ptr<Authenticator> auth;
        std::unique_ptr<TarnwickApp> root;
        QString username;

        // Null whenever the current page is not the notebook, as after sign-out, when the welcome
        // screen has taken its place.
        TarnwickScreen* screen() const { return qobject_cast<TarnwickScreen*>(root->currentPage()); }
        void settle() {
            // Both conditions are needed: a pass may be over while the debounce timer still holds
            // back a recent edit. The extra pass that follows takes along whatever is left. Its
            // result is dropped, so this also serves where the pass is expected to fail.
            QTRY_VERIFY_WITH_TIMEOUT(!appSync->passRunning && !appSync->debounceTimerActive(), 20000);
            runVoid(appSync->sync());
        }
    };

    // Builds the session in the order a real start needs: engine, saved settings, account or guest
    // choice, then the window. Any failed step gives null, so callers check the pointer before
    // using it.
    std::unique_ptr<Session> signedInSession(bool english, bool signUp = true) {
        auto s = std::make_unique<Session>();
        // The wrapper passes calls to the real HTTPS client, and the tests keep hold of it to cut
        // the connection through offline and to read the requests made from paths.
        s->api =
            std::make_shared<SwitchableApi>(std::make_shared<HttpVelmoraApi>(server_.url, server_.pem), server_.pem);
        s->engine = std::make_unique<ScopedEngine>(s->api, s->folder.syncFile());
        // Written before the first page is created, so the notebook opens in the language asked
        // for. The expected texts in each test depend on it.
        s->folder.writeDocument(english ? R"({"version":1,"settings":{"isEnglish":true}})"
                                        : R"({"version":1,"settings":{"isEnglish":false}})");
        if (signUp) {
            s->username = QStringLiteral("manage_%1").arg(++names_);
            auto started = run(appSync->signupStart(s->username, QStringLiteral("Mona Saleh")));
            if (started.error)
                return nullptr;
            // The secret exists only in the reply to the first sign-up step, so the authenticator
            // is built here, before the second step needs a code from it.
            s->auth = std::make_unique<Authenticator>((*started.value)["secret"].get<std::string>());
            // runVoid hands back the error, if any, so a true condition means the sign-up was
            // refused.
            if (runVoid(appSync->signupFinish(QString::fromStdString((*started.value)["enrollId"].get<std::string>()),
                                              s->auth->nextCode())))
                return nullptr;
        } else {
            // Without this choice there would be neither an account nor a guest mode, and the
            // first page would be the welcome screen instead of the notebook.
            appSync->chooseGuest();
        }
        s->root = std::make_unique<TarnwickApp>();
        s->root->resize(1366, 820);
        // Has to follow the sign-up or guest choice, because createFirstPage picks between the
        // welcome screen and the notebook by that state.
        s->root->showPage(createFirstPage());
        s->root->show();
        // Later checks on visible labels and keyboard focus need a window that is really on
        // screen.
        if (!QTest::qWaitForWindowExposed(s->root.get()))
            return nullptr;
        return s;
    }

private slots:
    void initTestCase() {
        keepHomeInside(home_);
        TarnwickApp::applyTheme();
        // Page navigation and the three frame hooks are installed once, before any session opens a
        // page that uses them.
        installPageNavigation();
        installSyncFrameHook();
        installSettingsFrameHook();
        installAccountFrameHook();
        server_.start();
    }
    void cleanupTestCase() {
        // With no server process there is nothing to stop. Otherwise the server has to end with
        // exit code 0 when asked to terminate, or the run fails here.
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    void badgeFollowsTheSyncState() {
        {
            // The guest session has a block of its own, so its window and engine are gone before
            // the signed-in session sets up another pair.
            auto guest = signedInSession(true, false);
            QVERIFY(guest);
            auto* badge = guest->screen()->header()->findChild<SyncBadge*>("syncBadge");
            QVERIFY(badge);
            QCOMPARE(badge->look(), SyncBadge::Look::NoAccount);
            QCOMPARE(badge->toolTip(), QStringLiteral("No account: data stays on this device. Click to create one"));
            shoot(*guest->screen()->header(), QStringLiteral("badge-no-account"));
            badge->click(); // opens sign-up
            QTRY_VERIFY(PaperDialog::topmost() && PaperDialog::topmost()->objectName() == "accountDialog");
            // Closed by hand so that no dialog is left on top when the guest's window goes away.
            PaperDialog::topmost()->reject();
        }
        auto s = signedInSession(false);
        QVERIFY(s);
        auto* badge = s->screen()->header()->findChild<SyncBadge*>("syncBadge");
        // The new account may still have a first pass or a waiting edit; only after these is
        // Synced the look to expect.
        s->settle();
        QCOMPARE(badge->look(), SyncBadge::Look::Synced);
        QCOMPARE(badge->toolTip(), QStringLiteral("متزامن مع حسابك (@") + s->username + QStringLiteral(")"));
        shoot(*s->screen()->header(), QStringLiteral("badge-synced"));

        // A click starts a pass: the badge turns to the arrows until it ends.
        badge->click();
        // Checked straight after the click, with no event loop in between: the badge has to change
        // within the click itself, not when the first reply arrives.
        QCOMPARE(badge->look(), SyncBadge::Look::Syncing);
        QCOMPARE(badge->toolTip(), QStringLiteral("جارٍ المزامنة…"));
        shoot(*s->screen()->header(), QStringLiteral("badge-syncing"));
        // Lets the pass begun by the click end while the connection is still up, so the offline
        // pass below starts from rest.
        s->settle();

        s->api->offline = true;
        // The error is left unread because the failure is judged by the badge.
        runVoid(appSync->sync());
        QCOMPARE(badge->look(), SyncBadge::Look::Offline);
        QCOMPARE(badge->toolTip(), QStringLiteral("لا يوجد اتصال. التغييرات محفوظة وستُرفع عند عودة الاتصال."));
        shoot(*s->screen()->header(), QStringLiteral("badge-offline"));

        // The server refuses a record above its size limit: the pass fails otherwise than offline.
        s->api->offline = false;
        s->screen()->state().setState([&] {
            // The title alone is 300,000 ASCII letters, so the record takes at least 300,000 bytes
            // before its other fields are counted.
            s->screen()->state().data().tasks[QStringLiteral("2026-3-1")].push_back(
                std::make_unique<TaskItem>(QString(300'000, 'x'), QStringLiteral("⭐"), QStringLiteral("t_huge")));
        });
        // The extra pass in settle meets the same refused record, which is still in the notebook,
        // so the badge is read after a finished, failed pass.
        s->settle();
        QCOMPARE(badge->look(), SyncBadge::Look::Failed);
        QCOMPARE(badge->toolTip(), QStringLiteral("تعذّرت المزامنة. انقر للمحاولة مرة أخرى."));
        shoot(*s->screen()->header(), QStringLiteral("badge-error"));

        // The side menu's header names the account; the damaged word is mended.
        SideMenu* menu = s->screen()->sideMenu();
        s->screen()->header()->menuButton()->click();
        QTRY_VERIFY(menu->isOpen());
        // Widgets given to deleteLater stay children until that event is delivered. Without this
        // flush findChild could return a label of the old header and its old text.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the header as rebuilt
        QCOMPARE(menu->findChild<QLabel*>("accountName")->text(), QStringLiteral("Mona Saleh"));
        QVERIFY(menu->findChild<QLabel*>("accountLine")->text().contains(QStringLiteral("@") + s->username));
        QVERIFY(menu->findChild<QLabel*>("accountLine")->text().contains(QStringLiteral("مفكرتك متزامنة")));
        QVERIFY(menu->entryTitles().contains(QStringLiteral("سلة المحذوفات")));
        menu->close(false);
    }

    void signOutWhileOfflineWarnsThenEmptiesTheNotebook() {
        auto s = signedInSession(true);
        QVERIFY(s);
        // Everything so far is uploaded first, so the task added below is the only change that
        // sign-out can lose.
        s->settle();
        // Must come before the edit; with the connection up, the task could be uploaded and the
        // warning would have no cause.
        s->api->offline = true;
        s->screen()->state().setState([&] {
            s->screen()->state().data().tasks[QStringLiteral("2026-3-1")].push_back(
                std::make_unique<TaskItem>(QStringLiteral("not uploaded"), QStringLiteral("⭐")));
        });
        s->screen()->sideMenu()->choose(SideMenu::Entry::SignOut);
        // The long limit is needed because sign-out tries a last pass before it asks, and the
        // dialog appears only after that.
        QTRY_VERIFY_WITH_TIMEOUT(PaperDialog::topmost(), 20000);
        QCOMPARE(PaperDialog::topmost()->objectName(), QStringLiteral("signOutDialog"));
        QCOMPARE(textOf("signOutText"),
                 QStringLiteral(
                     "⚠️ Some changes are not uploaded yet (offline). Signing out now loses them. Continue?"));
        auto* button = inDialog<QPushButton>("signOutButton");
        // The red button belongs to the case where data is lost; signOutCancelledChangesNothing
        // checks that it is absent when everything is uploaded.
        QVERIFY(button->styleSheet().contains(QStringLiteral("#c62828"))); // red
        shoot(*s->root, QStringLiteral("sign-out-offline"));
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<account::ui::VelmoraWelcomeScreen*>(s->root->currentPage()), 20000);
        auto* welcome = qobject_cast<account::ui::VelmoraWelcomeScreen*>(s->root->currentPage());
        // The language outlives the sign-out, since it is among the settings that are kept.
        QVERIFY(welcome->isEnglish());
        QVERIFY(!appSync->mode && !appSync->token);
        // Only the settings stay.
        const Json document = Json::parse(s->folder.read("notebook_data.json").toStdString());
        // Exactly two top-level keys, so the tasks are gone as a whole, not left behind as an
        // empty list.
        QCOMPARE(document.size(), std::size_t(2));
        QVERIFY(document.contains("version") && document["settings"]["isEnglish"] == true);
    }

    void signOutCancelledChangesNothing() {
        auto s = signedInSession(false);
        QVERIFY(s);
        s->settle();
        // Counted once the session is at rest, so any rise after this comes from choosing
        // sign-out.
        const qsizetype calls = s->api->paths.size();
        s->screen()->sideMenu()->choose(SideMenu::Entry::SignOut);
        QTRY_VERIFY_WITH_TIMEOUT(PaperDialog::topmost(), 20000);
        QVERIFY(s->api->paths.size() > calls); // the last pass ran before the question
        QCOMPARE(textOf("signOutText"), QStringLiteral("سيتم تسجيل خروجك وحذف نسخة الفيلمورا من هذا الجهاز. بياناتك "
                                                       "محفوظة في حسابك وتعود عند تسجيل الدخول."));
        QVERIFY(!inDialog<QPushButton>("signOutButton")->styleSheet().contains(QStringLiteral("#c62828")));
        inDialog<QPushButton>("cancelButton")->click();
        QTRY_VERIFY(!PaperDialog::topmost());
        // The checks below are for things that must not happen. The short wait gives a sign-out
        // wrongly set off by the cancel time to show itself.
        QTest::qWait(50);
        QVERIFY(s->screen());
        QVERIFY(appSync->signedIn());
        QVERIFY(!s->api->paths.contains(QStringLiteral("/v1/logout")));
    }

    void deleteAccountWithAWrongThenTheRightCode() {
        auto s = signedInSession(true);
        QVERIFY(s);
        // Settings' "Delete account" closes the settings and opens the deletion dialog.
        s->screen()->sideMenu()->choose(SideMenu::Entry::Settings);
        // The button has to be visible as well as present before it is clicked.
        QTRY_VERIFY(inDialog<QPushButton>("deleteAccount") && inDialog<QPushButton>("deleteAccount")->isVisible());
        inDialog<QPushButton>("deleteAccount")->click();
        // The name is compared because the settings dialog was on top until now; asking merely for
        // an open dialog could be met by the old one.
        QTRY_VERIFY(PaperDialog::topmost() && PaperDialog::topmost()->objectName() == "deleteAccountDialog");
        QCOMPARE(PaperDialog::topmost()->title(), QStringLiteral("Delete account permanently"));
        auto* code = inDialog<account::ui::AccountField>("codeField");
        QVERIFY(code->edit()->hasFocus());
        QTest::keyClicks(code->edit(), QStringLiteral("000000"));
        inDialog<QPushButton>("deleteButton")->click();
        // The answer comes from the server, so the error line stays empty for a while after the
        // click.
        QTRY_VERIFY_WITH_TIMEOUT(!textOf("errorLine").isEmpty(), 20000);
        QCOMPARE(textOf("errorLine"), QStringLiteral("Wrong code. 4 tries left."));
        QVERIFY(appSync->signedIn());
        shoot(*s->root, QStringLiteral("delete-wrong-code"));

        // The dialog stayed open after the wrong code, so the field pointer still holds. setText
        // replaces the six zeros, where typing would add to them.
        code->edit()->setText(s->auth->nextCode());
        inDialog<QPushButton>("deleteButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<account::ui::VelmoraWelcomeScreen*>(s->root->currentPage()), 20000);
        QVERIFY(!appSync->mode);
        QVERIFY(!PaperDialog::topmost());
        // The account must be gone on the server too, not just from this device. The result is the
        // error, so a true value means the login was refused.
        auto gone = runVoid(appSync->login(s->username, s->auth->nextCode()));
        QVERIFY(gone);
    }

    void profileChecksLocallyThenSaves() {
        auto s = signedInSession(false);
        QVERIFY(s);
        s->settle();
        s->screen()->sideMenu()->choose(SideMenu::Entry::MyAccount);
        QTRY_VERIFY(PaperDialog::topmost());
        auto* name = inDialog<account::ui::AccountField>("nameField");
        QCOMPARE(name->text(), QStringLiteral("Mona Saleh"));
        QCOMPARE(textOf("preview"), QStringLiteral("هكذا يراك الآخرون:  Mona Saleh"));
        inDialog<QCheckBox>("showUsername")->click();
        // The two invisible marks isolate the part in brackets as left-to-right text. Without them
        // the @ and the brackets could change places inside the Arabic line.
        QCOMPARE(textOf("preview"),
                 QStringLiteral("هكذا يراك الآخرون:  Mona Saleh \u2066(@") + s->username + QStringLiteral(")\u2069"));
        name->edit()->clear();
        // An empty name shows as an ellipsis, while the username part stays.
        QCOMPARE(textOf("preview"),
                 QStringLiteral("هكذا يراك الآخرون:  … \u2066(@") + s->username + QStringLiteral(")\u2069"));
        const qsizetype calls = s->api->paths.size();
        inDialog<QPushButton>("saveButton")->click();
        // Read without waiting, as a refusal made on the device is shown within the click.
        QCOMPARE(textOf("errorLine"), QStringLiteral("اكتب اسماً ظاهراً من حرفين إلى 40 حرفاً."));
        QCOMPARE(s->api->paths.size(), calls); // refused without asking the server
        shoot(*s->root, QStringLiteral("profile-dialog"));

        // Three letters, inside the allowed 2 to 40. The field was cleared above, so the inserted
        // text is the whole name.
        name->edit()->insert(QStringLiteral("منى"));
        inDialog<QPushButton>("saveButton")->click();
        // The dialog closes by itself once the save has gone through, so the stored values are
        // read only after this.
        QTRY_VERIFY_WITH_TIMEOUT(!PaperDialog::topmost(), 20000);
        QCOMPARE(appSync->displayName, QStringLiteral("منى"));
        QVERIFY(appSync->showUsername);
        s->screen()->header()->menuButton()->click();
        // As in the badge test, the old header's labels must be deleted before the new name is
        // looked up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(s->screen()->sideMenu()->findChild<QLabel*>("accountName")->text(), QStringLiteral("منى"));
        s->screen()->sideMenu()->close(false);
    }

    void trashListsAndRestores() {
        auto s = signedInSession(true);
        QVERIFY(s);
        TarnwickScreenState& state = s->screen()->state();
        state.setState([&] {
            // The order counts later: "Call the bank" lands at index 0 and "Water the plants" at
            // index 2.
            for (const char* title : {"Call the bank", "Buy bread", "Water the plants"})
                state.data().tasks[QStringLiteral("2026-3-1")].push_back(
                    std::make_unique<TaskItem>(QString::fromUtf8(title), QStringLiteral("⭐")));
        });
        // The tasks have to reach the server before they are deleted, or there would be nothing
        // there for the trash to list.
        s->settle();
        s->screen()->sideMenu()->choose(SideMenu::Entry::Trash);
        QTRY_VERIFY(PaperDialog::topmost());
        QVERIFY(inDialog<QWidget>("trashLoading")); // the ring while the list loads
        QTRY_COMPARE_WITH_TIMEOUT(textOf("trashEmpty"), QStringLiteral("The trash is empty"), 20000);
        PaperDialog::topmost()->accept();
        QTRY_VERIFY(!PaperDialog::topmost());

        // Read before the erase, while the task is still in the list. Finding the same id at the
        // end shows that the restore brought back the record itself, not a copy with a new id.
        const QString goneId = state.data().tasks.find(QStringLiteral("2026-3-1"))->at(0)->id;
        state.setState([&] {
            auto& list = state.data().tasks[QStringLiteral("2026-3-1")];
            // Removes indexes 0 and 1. One of the three tasks stays, so the day keeps a list and
            // the trash should show two rows.
            list.erase(list.begin(), list.begin() + 2);
        });
        // Uploads the two deletions, since the trash is loaded anew when the dialog opens.
        s->settle();
        s->screen()->sideMenu()->choose(SideMenu::Entry::Trash);
        QTRY_VERIFY_WITH_TIMEOUT(
            PaperDialog::topmost() && PaperDialog::topmost()->findChildren<QWidget*>("trashRow").size() == 2, 20000);
        QTRY_COMPARE(textOf("trashNote"), QStringLiteral("Deleted items stay here for 30 days."));
        QStringList titles;
        for (QLabel* title : PaperDialog::topmost()->findChildren<QLabel*>("trashTitle"))
            titles << title->text();
        QVERIFY(titles.contains(QStringLiteral("📝 Call the bank")));
        shoot(*s->root, QStringLiteral("trash-with-items"));

        QPushButton* restore = nullptr;
        // The row is found by its title, so the test does not depend on the order in which the
        // trash lists its items.
        for (QWidget* row : PaperDialog::topmost()->findChildren<QWidget*>("trashRow"))
            if (row->findChild<QLabel*>("trashTitle")->text() == QStringLiteral("📝 Call the bank"))
                restore = row->findChild<QPushButton*>("restoreButton");
        QVERIFY(restore);
        restore->click();
        QTRY_COMPARE_WITH_TIMEOUT(PaperDialog::topmost()->findChildren<QWidget*>("trashRow").size(), 1, 20000);
        // The restore's pass brought the task back into the notebook.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Run afresh on each try, so it sees the list as the latest pass left it. The task
                // that was never deleted keeps the day's entry in place for find.
                for (const auto& t : *state.data().tasks.find(QStringLiteral("2026-3-1")))
                    if (t->id == goneId)
                        return true;
                return false;
            }(),
            20000);
        inDialog<QPushButton>("doneButton")->click();
        QTRY_VERIFY(!PaperDialog::topmost());
    }
};

QTEST_MAIN(TestAccountManagement)
#include "test_account_management.moc"
