// The welcome screen inside the app root under the offscreen platform: the first start, the language button,
// the choice to work without an account and the next start, and the card's layout at small and large windows.

#include "account/account_ui_fixture.h"

#include "account/ui/account_controls.h"
#include "account/ui/account_form.h"
#include "account/ui/welcome_screen.h"
#include "core/app_context.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"
#include "support/layout_faults.h"
#include "window/window_control.h"

#include "engine/method_channel.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using namespace accounttest;
using account::ui::AccountForm;
using account::ui::VelmoraWelcomeScreen;

namespace {

// Writes a picture only when VELMORA_SHOT_DIR is set. The layout test calls this once per row,
// with a name that differs for each of its twelve rows.
void shoot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// No test here starts a server, so the client points at a loopback port with an empty certificate.
// What these tests check has to work without any reply from it.
std::shared_ptr<VelmoraApi> offlineApi() {
    return std::make_shared<HttpVelmoraApi>("https://127.0.0.1:9", QByteArray());
}

// isVisible is true only when every parent is shown too, so the root must be on screen before this
// is called. Labels that are hidden or empty are left out.
QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            texts << l->text();
    return texts;
}

// The host's end of the window channel: records every call and answers null.
struct HostStandIn {
    // Declared before the channel, which is built from its host side; members are initialised in
    // this order and destroyed in the reverse.
    engine::MessageHub hub;
    engine::MethodChannel channel{hub.hostSide(), WindowControl::kChannel};
    std::vector<engine::MethodCall> calls;
    HostStandIn() {
        channel.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult& result) {
            calls.push_back(call);
            result.success();
        });
        AppContext::instance().messenger = &hub.appSide();
    }
    // The hub dies with this object, so the shared pointer to it is cleared first.
    ~HostStandIn() { AppContext::instance().messenger = nullptr; }
    // Sends a call from the host to the app and waits until the reply has come back. The effect on
    // the page is still awaited separately by the caller.
    void tell(const std::string& method, engine::EncodableValue args) {
        bool answered = false;
        channel.invokeMethod(method, std::move(args), [&](const engine::MethodReply&) { answered = true; });
        QTRY_VERIFY(answered);
    }
};

} // namespace

// Each test that starts the sync engine gives it a new data folder, so a guest choice or a
// language saved by one is not found by the next.
class TestWelcomeScreen : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase() {
        keepHomeInside(home_);
        TarnwickApp::applyTheme();
        installPageNavigation();
    }

    void firstStartWelcomesInArabicAndTheGuestChoiceSticks() {
        DataFolder folder;
        {
            // The inner block ends the first start completely: window and engine are gone before
            // the second engine opens the same sync file.
            ScopedEngine engine(offlineApi(), folder.syncFile());
            TarnwickApp root;
            root.resize(1280, 720);
            root.showPage(createFirstPage());
            root.show();
            auto* welcome = qobject_cast<VelmoraWelcomeScreen*>(root.currentPage());
            QVERIFY(welcome);
            // The folder holds no document yet, so this is the language used when none has been
            // saved.
            QVERIFY(!welcome->isEnglish());
            QCOMPARE(welcome->contentPane()->layoutDirection(), Qt::RightToLeft);
            QVERIFY(labelTexts(welcome).contains(QStringLiteral("أهلاً بك في فيلمورا AI")));
            QVERIFY(labelTexts(welcome).contains(
                QStringLiteral("أنشئ حساباً لتفتح مفكرتك من أي جهاز، أو استخدمها على هذا الجهاز فقط بدون حساب.")));
            // Merely showing the screen must not record a choice, or the next start would skip it.
            QVERIFY(!QFile::exists(folder.syncFile()));

            welcome->guestChoice()->click();
            QTRY_VERIFY(qobject_cast<TarnwickScreen*>(root.currentPage()));
            auto* screen = qobject_cast<TarnwickScreen*>(root.currentPage());
            QVERIFY(!screen->state().isEnglish());
            QCOMPARE(screen->state().data().accounts.front()->name, QStringLiteral("الحساب الرئيسي"));
            // Saves run in the background; without this wait the files could be looked for before
            // they are written.
            AppStorage::waitForSaves();
            QVERIFY(QFile::exists(folder.document()));
            QVERIFY(folder.read("sync_state.json").contains(R"("mode":"guest")"));
        }
        // The next start goes straight to the notebook.
        AppStorage::reload();
        ScopedEngine again(offlineApi(), folder.syncFile());
        // Not given to an app root this time, so the pointer owns the page.
        std::unique_ptr<QWidget> page(createFirstPage());
        QVERIFY(qobject_cast<TarnwickScreen*>(page.get()));
    }

    void guestKeepsTheDataAndTheLanguageChosenOnTheScreen() {
        DataFolder folder;
        // The saved language is Arabic, so English in the notebook can come only from the button.
        // The task is there to show that the guest choice does not start an empty notebook over
        // existing data.
        folder.writeDocument(R"({"version":1,"settings":{"isEnglish":false},
            "tasks":{"2026-3-1":[{"id":"t_1","title":"kept","priority":"⭐","isDone":false}]}})");
        ScopedEngine engine(offlineApi(), folder.syncFile());
        TarnwickApp root;
        root.showPage(createFirstPage());
        auto* welcome = qobject_cast<VelmoraWelcomeScreen*>(root.currentPage());
        QVERIFY(welcome);
        welcome->languageButton()->click();
        // The switch renews the buttons, so the guest button is waited for and then asked for
        // again, not kept from before.
        QTRY_VERIFY(welcome->guestChoice());
        welcome->guestChoice()->click();
        QTRY_VERIFY(qobject_cast<TarnwickScreen*>(root.currentPage()));
        auto* screen = qobject_cast<TarnwickScreen*>(root.currentPage());
        QVERIFY(screen->state().isEnglish()); // the language chosen on the welcome screen is handed over
        QCOMPARE(screen->state().data().tasks.find(QStringLiteral("2026-3-1"))->front()->title, QStringLiteral("kept"));
    }

    void languageButtonSwapsTextsAndDirection() {
        DataFolder folder;
        ScopedEngine engine(offlineApi(), folder.syncFile());
        VelmoraWelcomeScreen welcome(false);
        welcome.resize(1280, 720);
        welcome.show();
        // The button names the language it leads to, not the current one: "English" on the Arabic
        // screen and "العربية" on the English one.
        QCOMPARE(welcome.languageButton()->text(), QStringLiteral("English"));
        QCOMPARE(welcome.guestChoice()->text(), QStringLiteral("الاستخدام بدون حساب"));
        welcome.languageButton()->click();
        QTRY_COMPARE(welcome.languageButton()->text(), QStringLiteral("العربية"));
        QCOMPARE(welcome.contentPane()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(welcome.guestChoice()->text(), QStringLiteral("Use without an account"));
        QTRY_VERIFY(labelTexts(&welcome).contains(QStringLiteral("Welcome to Velmora AI")));
        // Comes after the wait for the English title, so the swap is known to have happened when
        // the Arabic one is looked for.
        QVERIFY(!labelTexts(&welcome).contains(QStringLiteral("أهلاً بك في فيلمورا AI")));
        // The brand panel stays on the left in both languages.
        QVERIFY(welcome.brandPanel()->x() < welcome.contentPane()->x());
        QVERIFY(!QFile::exists(folder.document())); // nothing saved
    }

    void languageSwitchStartsTheFormAfresh() {
        DataFolder folder;
        ScopedEngine engine(offlineApi(), folder.syncFile());
        VelmoraWelcomeScreen welcome(true);
        welcome.resize(1280, 720);
        welcome.show();
        welcome.loginChoice()->click();
        QVERIFY(welcome.form());
        // Half a username, typed to leave something that a form carried over would still show.
        QTest::keyClicks(welcome.form()->usernameField()->edit(), QStringLiteral("half_typ"));
        welcome.languageButton()->click();
        // form() is asked again on each try because the switch puts a new form in place of the old
        // one. The old form still holds the typed text, so an empty field proves that the new one
        // is there.
        QTRY_VERIFY(welcome.form() && welcome.form()->usernameField()->text().isEmpty());
        // Only the typed text is lost; the user stays on the sign-in view.
        QCOMPARE(welcome.form()->view(), AccountForm::View::SignIn);
        QCOMPARE(welcome.form()->layoutDirection(), Qt::RightToLeft);
        // Back returns to the choices in the current language.
        welcome.form()->backButton()->click();
        QTRY_VERIFY(welcome.signupChoice());
        QCOMPARE(welcome.signupChoice()->text(), QStringLiteral("إنشاء حساب جديد"));
    }

    // The title strip's buttons go to the host window; close hides it without the tray balloon and does not quit.
    void windowButtonsReachTheHost() {
        HostStandIn host;
        // Declared after the host, so the page is destroyed first, while the messenger it uses is
        // still valid.
        std::unique_ptr<QWidget> page(createWelcomePage(false));
        auto* welcome = qobject_cast<VelmoraWelcomeScreen*>(page.get());
        QVERIFY(welcome);
        QCOMPARE(welcome->findChild<QWidget*>("titleStrip")->height(), VelmoraWelcomeScreen::kStripHeight);
        QCOMPARE(welcome->closeButton()->size(), QSize(46, 40));
        welcome->minimizeButton()->click();
        welcome->maximizeButton()->click();
        welcome->closeButton()->click();
        // The calls travel through the hub and may arrive after the clicks, so all three are
        // awaited before their order is checked.
        QTRY_COMPARE(host.calls.size(), std::size_t(3));
        QCOMPARE(host.calls[0].method, std::string("minimize"));
        QCOMPARE(host.calls[1].method, std::string("toggleMaximize"));
        QCOMPARE(host.calls[2].method, std::string("hideToTray"));
        // get_if gives null when the arguments are not a map, which the next check reports before
        // anything is read from it.
        const auto* args = std::get_if<engine::EncodableMap>(&host.calls[2].arguments);
        QVERIFY(args);
        QCOMPARE(args->at("hint"), engine::EncodableValue(false));
        // The host reports a maximised window: the button offers to restore it.
        QCOMPARE(welcome->maximizeButton()->toolTip(), QStringLiteral("تكبير"));
        host.tell("maximized", true);
        QTRY_COMPARE(welcome->maximizeButton()->toolTip(), QStringLiteral("استعادة الحجم"));
        welcome->toggleLanguage();
        // The window is still maximised, so the new language must show "Restore". A rebuilt button
        // that forgot the state would say "Maximize".
        QCOMPARE(welcome->maximizeButton()->toolTip(), QStringLiteral("Restore"));
        host.tell("maximized", false);
        QTRY_COMPARE(welcome->maximizeButton()->toolTip(), QStringLiteral("Maximize"));
    }

    // Two window sizes, two languages and three views make twelve rows, named like "1024x640 en
    // view 0".
    void cardHoldsItsLayout_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("english");
        // Passed as a plain int and cast to the view type in the test, so the enum needs no
        // registration with the meta-type system.
        QTest::addColumn<int>("view");
        for (const QSize size : {QSize(1024, 640), QSize(1920, 1080)})
            for (const bool english : {false, true})
                for (const int view : {0, 1, 2})
                    QTest::addRow("%dx%d %s view %d", size.width(), size.height(), english ? "en" : "ar", view)
                        << size << english << view;
    }
    void cardHoldsItsLayout() {
        QFETCH(QSize, window);
        QFETCH(bool, english);
        QFETCH(int, view);
        DataFolder folder;
        ScopedEngine engine(offlineApi(), folder.syncFile());
        VelmoraWelcomeScreen welcome(english);
        welcome.resize(window);
        welcome.setView(VelmoraWelcomeScreen::View(view));
        welcome.show();
        QVERIFY(QTest::qWaitForWindowExposed(&welcome));
        // The card gets its final width only once the layout has run, so it is waited for before
        // heights and faults are measured.
        QTRY_VERIFY(welcome.card()->width() == VelmoraWelcomeScreen::kCardWidth);
        QWidget* card = welcome.card();
        QVERIFY(card->height() >= VelmoraWelcomeScreen::kCardMinHeight);
        // Brand : content = 10 : 12, side by side, brand on the left.
        QVERIFY(qAbs(welcome.brandPanel()->width() * 12 - welcome.contentPane()->width() * 10) <= 24);
        // One layout request can post another, so a single round might leave the geometry half
        // done.
        for (int i = 0; i < 6; ++i) // posted layout requests run their course
            QCoreApplication::processEvents();
        const QStringList faults = layoutFaults(&welcome);
        // The faults are joined into the failure message, one per line, so a single run names them
        // all.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // Taller than the window: the card scrolls instead of squeezing.
        auto* scroll = welcome.findChild<QScrollArea*>("welcomeScroll");
        // Checked only when the card is too tall, since a card that fits needs no scroll range.
        if (card->height() > scroll->viewport()->height())
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        shoot(welcome, QStringLiteral("welcome-%1-%2-%3").arg(english ? "en" : "ar").arg(view).arg(window.width()));
    }
};

QTEST_MAIN(TestWelcomeScreen)
#include "test_welcome_screen.moc"
