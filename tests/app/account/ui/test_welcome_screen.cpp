// The welcome screen inside the app root under the offscreen platform: the first start, the language button,
// the choice to work without an account and the next start, and the card's layout at small and large windows.

#include "account/account_ui_fixture.h"

#include "account/ui/account_controls.h"
#include "account/ui/account_form.h"
#include "account/ui/welcome_screen.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"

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

void shoot(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

std::shared_ptr<VelmoraApi> offlineApi() {
    return std::make_shared<HttpVelmoraApi>("https://127.0.0.1:9", QByteArray());
}

QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            texts << l->text();
    return texts;
}

// Every visible child inside the widget's rectangle, none overlapping a sibling.
void checkNothingClipped(QWidget* container) {
    const QList<QWidget*> children = container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (!child->isVisible())
            continue;
        QVERIFY2(container->rect().contains(child->geometry()),
                 qPrintable(child->objectName() + " clipped in " + container->objectName()));
        for (QWidget* other : children)
            if (other != child && other->isVisible())
                QVERIFY2(!child->geometry().intersects(other->geometry()),
                         qPrintable(child->objectName() + " overlaps " + other->objectName()));
    }
}

} // namespace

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
            ScopedEngine engine(offlineApi(), folder.syncFile());
            TarnwickApp root;
            root.resize(1280, 720);
            root.showPage(createFirstPage());
            root.show();
            auto* welcome = qobject_cast<VelmoraWelcomeScreen*>(root.currentPage());
            QVERIFY(welcome);
            QVERIFY(!welcome->isEnglish());
            QCOMPARE(welcome->contentPane()->layoutDirection(), Qt::RightToLeft);
            QVERIFY(labelTexts(welcome).contains(QStringLiteral("أهلاً بك في فيلمورا AI")));
            QVERIFY(labelTexts(welcome).contains(
                QStringLiteral("أنشئ حساباً لتفتح مفكرتك من أي جهاز، أو استخدمها على هذا الجهاز فقط بدون حساب.")));
            QVERIFY(!QFile::exists(folder.syncFile()));

            welcome->guestChoice()->click();
            QTRY_VERIFY(qobject_cast<TarnwickScreen*>(root.currentPage()));
            auto* screen = qobject_cast<TarnwickScreen*>(root.currentPage());
            QVERIFY(!screen->state().isEnglish());
            QCOMPARE(screen->state().data().accounts.front()->name, QStringLiteral("الحساب الرئيسي"));
            QVERIFY(QFile::exists(folder.document()));
            QVERIFY(folder.read("sync_state.json").contains(R"("mode":"guest")"));
        }
        // The next start goes straight to the notebook.
        AppStorage::reload();
        ScopedEngine again(offlineApi(), folder.syncFile());
        std::unique_ptr<QWidget> page(createFirstPage());
        QVERIFY(qobject_cast<TarnwickScreen*>(page.get()));
    }

    void guestKeepsTheDataAndTheLanguageChosenOnTheScreen() {
        DataFolder folder;
        folder.writeDocument(R"({"version":1,"settings":{"isEnglish":false},
            "tasks":{"2026-3-1":[{"id":"t_1","title":"kept","priority":"⭐","isDone":false}]}})");
        ScopedEngine engine(offlineApi(), folder.syncFile());
        TarnwickApp root;
        root.showPage(createFirstPage());
        auto* welcome = qobject_cast<VelmoraWelcomeScreen*>(root.currentPage());
        QVERIFY(welcome);
        welcome->languageButton()->click();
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
        QCOMPARE(welcome.languageButton()->text(), QStringLiteral("English"));
        QCOMPARE(welcome.guestChoice()->text(), QStringLiteral("الاستخدام بدون حساب"));
        welcome.languageButton()->click();
        QTRY_COMPARE(welcome.languageButton()->text(), QStringLiteral("العربية"));
        QCOMPARE(welcome.contentPane()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(welcome.guestChoice()->text(), QStringLiteral("Use without an account"));
        QTRY_VERIFY(labelTexts(&welcome).contains(QStringLiteral("Welcome to Velmora AI")));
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
        QTest::keyClicks(welcome.form()->usernameField()->edit(), QStringLiteral("half_typ"));
        welcome.languageButton()->click();
        QTRY_VERIFY(welcome.form() && welcome.form()->usernameField()->text().isEmpty());
        QCOMPARE(welcome.form()->view(), AccountForm::View::SignIn);
        QCOMPARE(welcome.form()->layoutDirection(), Qt::RightToLeft);
        // Back returns to the choices in the current language.
        welcome.form()->backButton()->click();
        QTRY_VERIFY(welcome.signupChoice());
        QCOMPARE(welcome.signupChoice()->text(), QStringLiteral("إنشاء حساب جديد"));
    }

    void closeButtonHidesToTheTray() {
        VelmoraWelcomeScreen welcome(false);
        QSignalSpy hide(&welcome, &VelmoraWelcomeScreen::hideToTrayRequested);
        QSignalSpy minimize(&welcome, &VelmoraWelcomeScreen::minimizeRequested);
        welcome.closeButton()->click();
        QCOMPARE(hide.size(), 1);
        QCOMPARE(minimize.size(), 0);
        QCOMPARE(welcome.findChild<QWidget*>("titleStrip")->height(), VelmoraWelcomeScreen::kStripHeight);
    }

    void cardHoldsItsLayout_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("english");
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
        QTRY_VERIFY(welcome.card()->width() == VelmoraWelcomeScreen::kCardWidth);
        QWidget* card = welcome.card();
        QVERIFY(card->height() >= VelmoraWelcomeScreen::kCardMinHeight);
        // Brand : content = 10 : 12, side by side, brand on the left.
        QVERIFY(qAbs(welcome.brandPanel()->width() * 12 - welcome.contentPane()->width() * 10) <= 24);
        checkNothingClipped(card);
        checkNothingClipped(welcome.contentPane());
        if (welcome.form())
            checkNothingClipped(welcome.form());
        // Taller than the window: the card scrolls instead of squeezing.
        auto* scroll = welcome.findChild<QScrollArea*>("welcomeScroll");
        if (card->height() > scroll->viewport()->height())
            QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
        shoot(welcome, QStringLiteral("welcome-%1-%2-%3").arg(english ? "en" : "ar").arg(view).arg(window.width()));
    }
};

QTEST_MAIN(TestWelcomeScreen)
#include "test_welcome_screen.moc"
