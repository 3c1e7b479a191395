// The account screens at a small and a large window in both languages, with long names, many trash items and their
// error lines shown, against the real server: nothing overlaps, nothing is cut, no field is squeezed, and every
// dialog's card fits its content again after each change.

#include "account/account_ui_fixture.h"
#include "account/switchable_api.h"
#include "support/layout_faults.h"
#include "sync/sync_device.h"

#include "account/ui/account_controls.h"
#include "account/ui/account_form.h"
#include "account/ui/account_management.h"
#include "account/ui/welcome_screen.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "core/screen_state.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/side_menu.h"
#include "shell/ui/account_frame_hook.h"
#include "shell/ui/app_root.h"
#include "shell/ui/sync_frame_hook.h"
#include "shell/ui/tarnwick_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

using namespace accounttest;
using namespace synctest;
using account::ui::AccountForm;
using account::ui::VelmoraWelcomeScreen;

namespace {

// A display name of the longest kind the field takes, and the longest username.
const QString kLongName = QStringLiteral("Abdulrahman Alexander Montgomery-Smithson"); // 41: the field keeps 40
const QString kLongArabicName = QStringLiteral("عبدالرحمن بن عبدالعزيز الفلاني المحترم جداً");

// Lets posted layout requests and the dialog's refits run their course (each level of a nested layout posts the
// next one, and a refit may show or hide the body's scroll bar once more).
void settle() {
    for (int i = 0; i < 10; ++i)
        QTest::qWait(5);
}

PaperDialog* topDialog() {
    return PaperDialog::topmost();
}

template <class T> T* inDialog(const char* name) {
    PaperDialog* dialog = topDialog();
    if (!dialog)
        return nullptr;
    for (T* w : dialog->findChildren<T*>(QString::fromLatin1(name)))
        if (w->isVisible())
            return w;
    return nullptr;
}

QStringList faultsOf(const QString& when) {
    settle();
    return paperDialogFaults(topDialog(), when);
}

void closeDialogs() {
    while (PaperDialog* d = topDialog())
        d->reject();
    settle();
}

void shoot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestAccountLayouts : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    TestServer server_;
    int names_ = 0;

    QString nextUsername() { return QStringLiteral("layout.reader_%1").arg(++names_).left(20); }

private slots:
    void initTestCase() {
        keepHomeInside(home_);
        TarnwickApp::applyTheme();
        installPageNavigation();
        installSyncFrameHook();
        installAccountFrameHook();
        server_.start();
    }
    void cleanupTestCase() {
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    void notebookDialogs_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QSize>("size");
        for (bool english : {false, true})
            for (QSize size : {QSize(1024, 640), QSize(1920, 1080)})
                QTest::addRow("%s %dx%d", english ? "en" : "ar", size.width(), size.height()) << english << size;
    }
    // Profile, deletion, sign-out, trash and the account form's views, each in the states that change its size.
    void notebookDialogs() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        DataFolder folder;
        auto api =
            std::make_shared<SwitchableApi>(std::make_shared<HttpVelmoraApi>(server_.url, server_.pem), server_.pem);
        ScopedEngine engine(api, folder.syncFile());
        folder.writeDocument(english ? R"({"version":1,"settings":{"isEnglish":true}})"
                                     : R"({"version":1,"settings":{"isEnglish":false}})");
        const QString username = nextUsername();
        const QString displayName = (english ? kLongName : kLongArabicName).left(40);
        auto started = run(appSync->signupStart(username, displayName));
        QVERIFY(!started.error);
        Authenticator auth((*started.value)["secret"].get<std::string>());
        QVERIFY(!runVoid(appSync->signupFinish(QString::fromStdString((*started.value)["enrollId"].get<std::string>()),
                                               auth.nextCode())));

        TarnwickApp root;
        root.resize(size);
        root.showPage(createFirstPage());
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto* screen = qobject_cast<TarnwickScreen*>(root.currentPage());
        QVERIFY(screen);
        TarnwickScreenState& state = screen->state();
        QStringList faults;

        // Profile: as it opens, with the username shown in the preview, and with its error line.
        screen->sideMenu()->choose(SideMenu::Entry::MyAccount);
        QTRY_VERIFY(topDialog());
        faults << faultsOf(QStringLiteral("profile"));
        inDialog<QCheckBox>("showUsername")->click();
        faults << faultsOf(QStringLiteral("profile with username"));
        auto* name = inDialog<account::ui::AccountField>("nameField");
        name->edit()->setText(QStringLiteral("x"));
        inDialog<QPushButton>("saveButton")->click();
        QVERIFY(inDialog<QLabel>("errorLine"));
        faults << faultsOf(QStringLiteral("profile with its error"));
        const auto* field = name->edit();
        const auto* check = inDialog<QCheckBox>("showUsername");
        if (field->mapTo(topDialog(), QPoint(0, field->height())).y() > check->mapTo(topDialog(), QPoint()).y())
            faults << QStringLiteral("profile: the switch lies over the name field");
        if (size.width() == 1024)
            shoot(root, QStringLiteral("profile-error-%1").arg(english ? "en" : "ar"));
        closeDialogs();

        // Deletion with a wrong code: the error line appears under the field.
        account::ui::deleteAccountDialog(screen, state);
        QTRY_VERIFY(topDialog());
        faults << faultsOf(QStringLiteral("delete"));
        QTest::keyClicks(inDialog<account::ui::AccountField>("codeField")->edit(), QStringLiteral("000000"));
        inDialog<QPushButton>("deleteButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(inDialog<QLabel>("errorLine"), 20000);
        faults << faultsOf(QStringLiteral("delete with its error"));
        closeDialogs();

        // Trash: many items with long titles, then the loading failure.
        state.setState([&] {
            auto& list = state.data().tasks[QStringLiteral("2026-3-1")];
            for (int i = 0; i < 12; ++i)
                list.push_back(std::make_unique<TaskItem>(
                    QStringLiteral("A task with a long title that needs more than one line number %1").arg(i),
                    QStringLiteral("⭐")));
        });
        QTRY_VERIFY_WITH_TIMEOUT(!appSync->passRunning && !appSync->debounceTimerActive(), 20000);
        QVERIFY(!runVoid(appSync->sync()));
        state.setState([&] { state.data().tasks[QStringLiteral("2026-3-1")].clear(); });
        QTRY_VERIFY_WITH_TIMEOUT(!appSync->passRunning && !appSync->debounceTimerActive(), 20000);
        QVERIFY(!runVoid(appSync->sync()));
        screen->sideMenu()->choose(SideMenu::Entry::Trash);
        QTRY_VERIFY(topDialog());
        faults << faultsOf(QStringLiteral("trash loading"));
        QTRY_COMPARE_WITH_TIMEOUT(topDialog()->findChildren<QWidget*>("trashRow").size(), 12, 20000);
        faults << faultsOf(QStringLiteral("trash with items"));
        closeDialogs();
        api->offline = true;
        screen->sideMenu()->choose(SideMenu::Entry::Trash);
        QTRY_VERIFY_WITH_TIMEOUT(inDialog<QLabel>("trashError"), 20000);
        faults << faultsOf(QStringLiteral("trash failed"));
        closeDialogs();

        // Sign-out while offline: the warning text and the red button (cancelled).
        screen->sideMenu()->choose(SideMenu::Entry::SignOut);
        QTRY_VERIFY_WITH_TIMEOUT(topDialog(), 20000);
        faults << faultsOf(QStringLiteral("sign-out"));
        closeDialogs();
        api->offline = false;

        // The account form in its dialog: sign-up with an error, the QR step, sign-in, the device's data.
        account::ui::openAccount(screen, state, true);
        QTRY_VERIFY(topDialog());
        faults << faultsOf(QStringLiteral("sign-up"));
        auto* form = topDialog()->findChild<AccountForm*>();
        form->displayNameField()->edit()->setText(displayName);
        QTest::keyClicks(form->usernameField()->edit(), QStringLiteral("ab"));
        form->mainButton()->click();
        QTRY_VERIFY(form->error());
        faults << faultsOf(QStringLiteral("sign-up with its error"));
        form->usernameField()->edit()->setText(nextUsername());
        form->mainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(form->view() == AccountForm::View::SignupCode, 20000);
        faults << faultsOf(QStringLiteral("sign-up code step"));
        form->switchLink()->click();
        faults << faultsOf(QStringLiteral("sign-in"));
        // This notebook holds data (the trash test left the main account only, so add a task).
        state.setState([&] {
            state.data().tasks[QStringLiteral("2026-3-2")].push_back(
                std::make_unique<TaskItem>(QStringLiteral("kept"), QStringLiteral("⭐")));
        });
        state.persist();
        AppStorage::waitForSaves();
        AppStorage::reload();
        form->usernameField()->edit()->setText(username);
        QTest::keyClicks(form->codeField()->edit(), auth.nextCode());
        form->mainButton()->click();
        QTRY_VERIFY2_WITH_TIMEOUT(form->view() == AccountForm::View::DeviceData,
                                  qPrintable(form->error().value_or(QStringLiteral("no error"))), 20000);
        faults << faultsOf(QStringLiteral("device data question"));
        form->mainButton()->click(); // merge
        QTRY_VERIFY(!topDialog());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void welcomeViews_data() { notebookDialogs_data(); }
    // The welcome card in each view, with the form's error line and the QR step.
    void welcomeViews() {
        QFETCH(bool, english);
        QFETCH(QSize, size);
        DataFolder folder;
        auto api = std::make_shared<HttpVelmoraApi>(server_.url, server_.pem);
        ScopedEngine engine(api, folder.syncFile());
        VelmoraWelcomeScreen welcome(english);
        welcome.resize(size);
        welcome.show();
        QVERIFY(QTest::qWaitForWindowExposed(&welcome));
        QStringList faults;
        auto check = [&](const QString& when) {
            settle();
            for (const QString& f : layoutFaults(&welcome))
                faults << when + QStringLiteral(": ") + f;
        };
        check(QStringLiteral("choices"));
        welcome.setView(VelmoraWelcomeScreen::View::Signup);
        check(QStringLiteral("sign-up"));
        welcome.form()->displayNameField()->edit()->setText((english ? kLongName : kLongArabicName).left(40));
        QTest::keyClicks(welcome.form()->usernameField()->edit(), QStringLiteral(".x"));
        welcome.form()->mainButton()->click();
        QTRY_VERIFY(welcome.form()->error());
        check(QStringLiteral("sign-up with its error"));
        welcome.form()->usernameField()->edit()->setText(nextUsername());
        welcome.form()->mainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(welcome.form()->view() == AccountForm::View::SignupCode, 20000);
        check(QStringLiteral("sign-up code step"));
        welcome.form()->switchLink()->click();
        check(QStringLiteral("sign-in"));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestAccountLayouts)
#include "test_account_layouts.moc"
