// The account form under the offscreen platform, driven by key clicks, against the real server over TLS on
// loopback: sign-up with the QR step and the setup key read off the screen, sign-in with the question about
// the device's data, the red error line, the username filter and the switch and Back links.

#include "account/account_ui_fixture.h"
#include "sync/sync_device.h"

#include "account/ui/account_controls.h"
#include "account/ui/account_form.h"
#include "shell/ui/app_root.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

using namespace accounttest;
using namespace synctest;
using account::AuthOutcome;
using account::ui::AccountForm;

namespace {

const QByteArray kGuestNotebook = R"({"version":1,"settings":{"isEnglish":true},
    "tasks":{"2026-3-1":[{"id":"t_guest","title":"guest task","priority":"⭐","isDone":false}]}})";

// The form is declared before the spy that watches it, so on destruction the spy goes first. Both
// sit on the heap, so references to the form taken by a test stay valid when this struct is moved.
struct Shown {
    std::unique_ptr<AccountForm> form;
    std::unique_ptr<QSignalSpy> finished;
};

// Hands the form whatever appSync is at the time of the call, so a test builds its ScopedEngine
// first. As the engine is declared before the result, it also outlives the form.
Shown showForm(
    bool english, bool signup, std::function<bool()> hasData = [] { return false; }) {
    Shown s;
    s.form = std::make_unique<AccountForm>(english, signup, appSync, std::move(hasData));
    s.form->setBackAction([] {});
    s.form->resize(472, 640);
    s.form->show();
    QApplication::setActiveWindow(s.form.get());
    // A window that never activates gives just a warning here; the tests that check hasFocus()
    // would then fail later on.
    if (!QTest::qWaitForWindowActive(s.form.get()))
        qWarning("the form's window did not become active");
    // Emissions are counted from this point on, so a size of 1 in a test means one finished signal
    // since the form was shown.
    s.finished = std::make_unique<QSignalSpy>(s.form.get(), &AccountForm::finished);
    return s;
}

// No error becomes an empty string. Tests that need to prove there is no error ask form.error()
// directly.
QString errorText(const AccountForm& form) {
    return form.error().value_or(QString());
}

// Processes events until the form is idle, and returns at once if it is idle already. A timeout
// records the failure but leaves just this helper, so the calling test runs on to its next line.
void waitIdle(const AccountForm& form) {
    QTRY_VERIFY_WITH_TIMEOUT(!form.isBusy(), 20000);
}

} // namespace

// One server serves the whole class, while a test gets its own data folder, engine and form.
// Accounts therefore outlive the test that made them, which is why usernames must not repeat.
class TestAccountForm : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    TestServer server_;
    int names_ = 0;

    std::shared_ptr<VelmoraApi> api() { return std::make_shared<HttpVelmoraApi>(server_.url, server_.pem); }
    // Counts up before use, giving form_user_1, form_user_2 and so on. Data rows run the same test
    // again, so a fixed name would already be taken on the second row.
    QString freshName() { return QStringLiteral("form_user_%1").arg(++names_); }

    // Sign-up as a user does it; answers the setup key read off the screen.
    QString signUpThroughTheForm(AccountForm& form, const QString& name) {
        QTest::keyClicks(form.displayNameField()->edit(), QStringLiteral("Abu Nadwan"));
        QTest::keyClicks(form.usernameField()->edit(), name);
        // Return in the username field submits the sign-up step, so the display name has to be
        // filled in before it.
        QTest::keyClick(form.usernameField()->edit(), Qt::Key_Return);
        waitIdle(form);
        // The key is shown with spaces between its groups; they are removed to get the plain
        // secret an Authenticator takes.
        return form.shownSetupKey().remove(' ');
    }

private slots:
    void initTestCase() {
        keepHomeInside(home_);
        TarnwickApp::applyTheme();
        server_.start();
    }
    void cleanupTestCase() {
        if (server_.process)
            QCOMPARE(WEXITSTATUS(server_.process->terminate()), 0);
    }

    void signUpShowsTheQrAndTheKeyThenCreatesTheAccount() {
        DataFolder folder;
        ScopedEngine engine(api(), folder.syncFile());
        auto shown = showForm(true, true);
        AccountForm& form = *shown.form;
        QCOMPARE(form.view(), AccountForm::View::SignupStart);
        QVERIFY(form.displayNameField()->edit()->hasFocus());

        const QString name = freshName();
        // Typed as "@FORM_USER_1" for the name form_user_1. The account must still end up with the
        // plain lower-case name, which is compared at the end of the test.
        const QString key = signUpThroughTheForm(form, QStringLiteral("@") + name.toUpper());
        QCOMPARE(form.view(), AccountForm::View::SignupCode);
        QVERIFY(!form.error());
        QCOMPARE(key.size(), 32);
        QVERIFY(form.shownSetupKey().split(' ').size() == 8); // in groups of four
        QVERIFY(!form.qrImage().isNull());
        QVERIFY(form.codeField()->edit()->text().isEmpty());

        form.copyKeyButton()->click();
        QCOMPARE(QApplication::clipboard()->text(), key);

        // A wrong code keeps the step and says how many tries are left.
        QTest::keyClicks(form.codeField()->edit(), QStringLiteral("000000"));
        QTest::keyClick(form.codeField()->edit(), Qt::Key_Return);
        waitIdle(form);
        QCOMPARE(errorText(form), QStringLiteral("Wrong code. 4 tries left."));
        // The refused code stays in the field, so the right one below is put in with setText(),
        // which replaces it. Typing would add to the six zeros.
        QCOMPARE(form.codeField()->text(), QStringLiteral("000000"));
        QVERIFY(form.findChild<QLabel*>("errorLine")->isVisible());

        // Codes are computed from the key as displayed, so the sign-up can succeed only if the
        // screen shows the secret that the server holds.
        Authenticator auth(key.toStdString());
        form.codeField()->edit()->setText(auth.nextCode());
        QTest::keyClick(form.codeField()->edit(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(shown.finished->size(), 1, 20000);
        QCOMPARE(shown.finished->at(0).at(0).value<AuthOutcome>(), AuthOutcome::signedUp);
        QVERIFY(appSync->signedIn());
        QCOMPARE(*appSync->username, name);
        QCOMPARE(appSync->displayName, QStringLiteral("Abu Nadwan"));
    }

    void signInAsksAboutTheDeviceData_data() {
        QTest::addColumn<bool>("deviceHasData");
        QTest::addColumn<bool>("leave");
        // The leave column has no effect in this row: the test returns before the question is
        // answered.
        QTest::newRow("empty device") << false << false;
        QTest::newRow("data, merge") << true << false;
        QTest::newRow("data, leave") << true << true;
    }
    void signInAsksAboutTheDeviceData() {
        QFETCH(bool, deviceHasData);
        QFETCH(bool, leave);
        DataFolder first;
        ScopedEngine owner(api(), first.syncFile());
        auto signup = showForm(false, true);
        const QString name = freshName();
        // The same authenticator is used again for the sign-in below, since both codes belong to
        // one account.
        Authenticator auth(signUpThroughTheForm(*signup.form, name).toStdString());
        signup.form->codeField()->edit()->setText(auth.nextCode());
        signup.form->mainButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(signup.finished->size(), 1, 20000);

        DataFolder second;
        // Stands for a second device with its own sync file. It must exist before the next
        // showForm(), so that the form works on this engine and not on the one that signed up.
        ScopedEngine engine(api(), second.syncFile());
        auto shown = showForm(false, false, [deviceHasData] { return deviceHasData; });
        AccountForm& form = *shown.form;
        QCOMPARE(form.view(), AccountForm::View::SignIn);
        QVERIFY(form.usernameField()->edit()->hasFocus());
        QTest::keyClicks(form.usernameField()->edit(), name);
        QTest::keyClick(form.usernameField()->edit(), Qt::Key_Return); // Enter in the username does nothing
        QVERIFY(!form.isBusy() && !form.error());
        // The leading space checks that a code with a stray blank is still accepted.
        QTest::keyClicks(form.codeField()->edit(), QStringLiteral(" ") + auth.nextCode());
        QTest::keyClick(form.codeField()->edit(), Qt::Key_Return);
        if (!deviceHasData) {
            QTRY_COMPARE_WITH_TIMEOUT(shown.finished->size(), 1, 20000);
            QCOMPARE(shown.finished->at(0).at(0).value<AuthOutcome>(), AuthOutcome::loggedIn);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(form.view(), AccountForm::View::DeviceData, 20000);
        // Signed in already: no way back and no switch, one of the two answers must be given.
        QVERIFY(appSync->signedIn() && appSync->mergeOnFirstSync);
        QVERIFY(form.backButton()->isHidden() || !form.backButton()->isVisible());
        QVERIFY(!form.switchLink()->isVisible());
        QCOMPARE(form.mainButton()->text(), QStringLiteral("ادمجها مع حسابي"));
        if (leave)
            form.leaveButton()->click();
        else
            form.mainButton()->click();
        // There is no waiting here: the answer must emit finished within the click. A count of 1
        // also shows that the sign-in itself emitted nothing before the question was answered.
        QCOMPARE(shown.finished->size(), 1);
        QCOMPARE(shown.finished->at(0).at(0).value<AuthOutcome>(),
                 leave ? AuthOutcome::loggedInLeave : AuthOutcome::loggedInMerge);
    }

    void signInErrorsShowInTheRedLine() {
        DataFolder folder;
        ScopedEngine engine(api(), folder.syncFile());
        auto shown = showForm(false, false);
        AccountForm& form = *shown.form;
        QTest::keyClicks(form.usernameField()->edit(), QStringLiteral("nobody_at_all"));
        QTest::keyClicks(form.codeField()->edit(), QStringLiteral("123456"));
        // No events are processed between this click and the checks below, so the form has to
        // become busy inside the click.
        form.mainButton()->click();
        // While the call runs: the button shows its ring, Back and the switch are disabled.
        QVERIFY(form.isBusy());
        QVERIFY(!form.mainButton()->isEnabled() && !form.backButton()->isEnabled() && !form.switchLink()->isEnabled());
        waitIdle(form);
        QCOMPARE(errorText(form), QStringLiteral("لا يوجد حساب بهذا الاسم. تأكد من اسم المستخدم أو أنشئ حساباً جديداً."));
        QVERIFY(form.backButton()->isEnabled());
        QCOMPARE(form.usernameField()->text(), QStringLiteral("nobody_at_all"));

        // Switching the mode drops the error and the code, keeps the username.
        form.switchLink()->click();
        QCOMPARE(form.view(), AccountForm::View::SignupStart);
        QVERIFY(!form.error());
        QVERIFY(form.codeField()->text().isEmpty());
        QCOMPARE(form.usernameField()->text(), QStringLiteral("nobody_at_all"));
        QCOMPARE(form.switchLink()->text(), QStringLiteral("لديك حساب؟ سجّل الدخول"));
    }

    void offlineAndLocalChecks() {
        DataFolder folder;
        // Port 9 of this machine is used in place of the test server's address, so that the
        // connection fails.
        ScopedEngine engine(std::make_shared<HttpVelmoraApi>("https://127.0.0.1:9", server_.pem), folder.syncFile());
        auto shown = showForm(true, true);
        AccountForm& form = *shown.form;
        // Refused before anything is sent.
        QTest::keyClicks(form.displayNameField()->edit(), QStringLiteral(" A "));
        // The username is valid, which leaves the display name as the cause of the error. " A "
        // has three characters but counts as one once the outer spaces are dropped, below the
        // minimum of 2.
        QTest::keyClicks(form.usernameField()->edit(), QStringLiteral("reader"));
        form.mainButton()->click();
        waitIdle(form);
        QCOMPARE(errorText(form), QStringLiteral("Type a display name of 2 to 40 characters."));
        form.displayNameField()->edit()->setText(QStringLiteral("A B"));
        form.mainButton()->click();
        waitIdle(form);
        // "A B" passes the local check because its inner space counts, so this message shows that
        // a call was really tried.
        QCOMPARE(errorText(form), QStringLiteral("Could not reach the server. Check the internet and try again."));
        QCOMPARE(form.view(), AccountForm::View::SignupStart);
    }

    void fieldsFilterAndLimitWhatIsTyped() {
        DataFolder folder;
        ScopedEngine engine(api(), folder.syncFile());
        auto shown = showForm(true, true);
        AccountForm& form = *shown.form;
        QLineEdit* username = form.usernameField()->edit();
        QTest::keyClicks(username, QStringLiteral("@Reader-99 x!"));
        // The hyphen, the space and the exclamation mark are dropped. The @ and the capital letter
        // stay in the field.
        QCOMPARE(username->text(), QStringLiteral("@Reader99x"));
        username->clear();
        username->insert(QStringLiteral("a-b c")); // a paste goes through the same filter
        QCOMPARE(username->text(), QStringLiteral("abc"));
        QTest::keyClicks(username, QString(30, 'z'));
        // The field already holds "abc", so 17 of the 30 typed letters fit.
        QCOMPARE(username->text().size(), 20);
        QCOMPARE(username->layoutDirection(), Qt::LeftToRight);

        QLineEdit* name = form.displayNameField()->edit();
        QTest::keyClicks(name, QString(45, 'n'));
        QCOMPARE(name->text().size(), 40);
        name->clear();
        for (int i = 0; i < 45; ++i)
            name->insert(QStringLiteral("😀")); // typed one by one; the field stops at 40
        // The limit counts code points: an emoji takes two UTF-16 units, so text().size() would be
        // 80 here.
        QCOMPARE(name->text().toUcs4().size(), 40);

        // Local checks, as the table in the rules test, reach the red line.
        username->setText(QStringLiteral("a..b"));
        // Replaces the emoji with a plain valid name, so the username is what gets refused. "a..b"
        // has allowed characters and a valid length, so it passes the field's filter and fails on
        // its two dots in a row.
        name->setText(QStringLiteral("Name"));
        form.mainButton()->click();
        waitIdle(form);
        QCOMPARE(errorText(form),
                 QStringLiteral("Invalid username: 3-20 English letters, digits, _ or . (no spaces)."));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it for the test to link.
QTEST_MAIN(TestAccountForm)
#include "test_account_form.moc"
