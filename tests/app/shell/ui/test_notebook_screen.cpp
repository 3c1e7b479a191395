// The assembled notebook screen under the offscreen platform, in both languages.
#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/records.h"
#include "core/screen_state.h"
#include "core/ui/header_bar.h"
#include "core/ui/index_tabs.h"
#include "core/ui/notebook_body.h"
#include "core/ui/page_turn.h"
#include "core/ui/paper_page.h"
#include "core/ui/shared_dialogs.h"
#include "core/ui/side_menu.h"
#include "core/ui/spiral_binding.h"
#include "planner/ui/day_navigation_row.h"
#include "planner/ui/mini_calendar.h"
#include "planner/ui/planner_spread.h"
#include "shell/ui/app_root.h"
#include "shell/ui/tarnwick_screen.h"
#include "support/page_turn.h"
#include "wallet/ui/wallet_spread_view.h"

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

namespace {

// Saves a picture of the widget when VELMORA_SHOT_DIR is set (used to look at the screen while building it).
void shoot(QWidget& w, const QString& name) {
    // An ordinary run leaves the variable unset and neither renders nor writes a picture. The
    // result of save is not checked, and QPixmap does not create folders, so with a missing folder
    // the tests still pass but leave no picture.
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// Each test builds its own TarnwickScreen, drives it through clicks or its state, and reads the
// result back from both the state and the widgets. Tests that depend on the date or time first
// install a ScopedManualClock.
class TestNotebookScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { TarnwickApp::applyTheme(); } // the app's fonts and palette, as in the running program

    // Language and theme change together, so two runs cover both reading directions as well as a
    // light and a dark paper.
    void layoutInBothLanguages_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("theme");
        QTest::newRow("Arabic, warm cream") << false << 0;
        QTest::newRow("English, dark") << true << 2;
    }
    void layoutInBothLanguages() {
        QFETCH(bool, english);
        QFETCH(int, theme);
        // Declared before the screen and so destroyed after it: the screen sees the fixed time for
        // its whole life, destructor included.
        ScopedManualClock clock(LocalDateTime(2026, 1, 9, 13, 0, 0));
        TarnwickScreen screen(english);
        // The views already exist at this point, so the data is changed inside setState, not
        // behind the screen's back.
        screen.state().setState([&] {
            screen.state().data().paperTheme = theme;
            screen.state().data().tasks[QStringLiteral("2026-1-14")].push_back(
                std::make_unique<TaskItem>(QStringLiteral("Dentist"), QStringLiteral("🔥")));
        });
        screen.resize(1366, 820 - 32);
        screen.show();
        // Sizes and positions are only settled once the window is shown and laid out, so the
        // geometry checks must come after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));

        // The screen itself stays left to right even in Arabic. Mirroring is left to its parts,
        // such as the calendar checked below.
        QCOMPARE(screen.layoutDirection(), Qt::LeftToRight);
        QCOMPARE(screen.header()->height(), 56);
        // The binding widget is wider than its place in the row because the wire reaches over the
        // page. Without that overhang it takes 46 px.
        QCOMPARE(screen.notebook()->binding()->width() - int(SpiralGeometry::wireOverhang), 46);
        // The spread: 10 parts, a 24 px fold, 11 parts.
        PlannerSpread* spread = screen.plannerSpread();
        const int tasks = spread->tasksPage()->width();
        const int schedule = spread->schedulePage()->width();
        // The pages and the fold must fill the spread exactly, with no pixel lost to rounding.
        QCOMPARE(tasks + schedule + 24, spread->width());
        // Cross-multiplying tests the 10 to 11 ratio without division. Moving one pixel from one
        // page to the other changes the difference by 11 + 10 = 21, so the limit allows one pixel
        // of rounding. With 1000 px to share, 476 and 524 give 5236 - 5240 = -4.
        QVERIFY(qAbs(tasks * 11 - schedule * 10) <= 21);

        // The calendar sits 14 from the top, 18 from the page edge where reading ends.
        MiniCalendar* calendar = spread->calendar();
        // cardRect is in the calendar's own coordinates. Adding the calendar's position turns it
        // into page coordinates, which the 14 and 18 px margins refer to.
        const QRect card = calendar->cardRect().translated(calendar->pos());
        QCOMPARE(card.top(), 14);
        QCOMPARE(card.width(), 174);
        // QRect::right() is the last column inside the rectangle, hence the extra 1. On a page 600
        // px wide the card would end at column 581, and 600 - 581 - 1 = 18.
        if (english)
            QCOMPARE(spread->schedulePage()->width() - card.right() - 1, 18);
        else
            QCOMPARE(card.left(), 18);
        QCOMPARE(calendar->layoutDirection(), english ? Qt::LeftToRight : Qt::RightToLeft);
        QCOMPARE(calendar->monthTitle(), english ? QStringLiteral("Jan 2026") : QStringLiteral("يناير 2026"));
        // The arrow is mirrored by changing its text: the previous month lies to the right in
        // Arabic.
        QCOMPARE(calendar->previousButton()->text(), english ? QStringLiteral("<") : QStringLiteral(">"));
        QCOMPARE(calendar->weekdayTitles().first(), english ? QStringLiteral("Su") : QStringLiteral("س"));
        QCOMPARE(spread->dayNavigation()->dateText(),
                 english ? QStringLiteral("Friday, Jan 9, 2026") : QStringLiteral("الجمعة، 9 يناير 2026"));
        // The task was stored under 2026-1-14 and is looked up by date. The next day shows that a
        // neighbour is not picked up with it.
        QVERIFY(PlannerSpread::dayHasEntries(screen.state(), QDate(2026, 1, 14)));
        QVERIFY(!PlannerSpread::dayHasEntries(screen.state(), QDate(2026, 1, 15)));
        // Only the end is compared, so the date in front does not matter here. 13:00 must read
        // 1:00:00, with no leading zero on the hour.
        QVERIFY(screen.header()->clockText().endsWith(english ? QStringLiteral("1:00:00 PM")
                                                              : QStringLiteral("1:00:00 م")));
        shoot(screen, english ? QStringLiteral("planner-en-dark") : QStringLiteral("planner-ar-cream"));
        screen.resize(1920, 1080 - 32);
        QTRY_COMPARE(spread->schedulePage()->width() - spread->tasksPage()->width() > 0, true);
        // Lets pending layout and paint events run, so that the picture shows the new size.
        QCoreApplication::processEvents();
        shoot(screen, english ? QStringLiteral("planner-en-dark-1920") : QStringLiteral("planner-ar-cream-1920"));
        screen.resize(1366, 820 - 32);
        QCoreApplication::processEvents();
        screen.header()->menuButton()->click();
        // The panel is found by its object name and may still be moving after the click, so the
        // check repeats until it rests at x 0. That is its open position in both languages.
        QTRY_COMPARE(screen.sideMenu()->findChild<QWidget*>("sideMenuPanel")->x(), 0);
        shoot(screen, english ? QStringLiteral("menu-en") : QStringLiteral("menu-ar"));
    }

    void clockTicksWithoutRedrawingTheSpread() {
        ScopedManualClock clock(LocalDateTime(2026, 1, 9, 0, 5, 9));
        TarnwickScreen screen(true);
        // Five past midnight must read 12:05 AM, not 0:05.
        QCOMPARE(screen.header()->clockText(), QStringLiteral("Friday, Jan 9, 2026  |  12:05:09 AM"));
        // Moving the manual clock does not by itself promise new text at once. The retrying
        // comparison below keeps the event loop running until the header has caught up.
        clock->advanceSeconds(1);
        QSignalSpy changed(&screen.state(), &TarnwickScreenState::changed);
        QTRY_COMPARE(screen.header()->clockText(), QStringLiteral("Friday, Jan 9, 2026  |  12:05:10 AM"));
        // A tick may touch the header text only. If it went through the state's changed signal,
        // whatever listens there would be refreshed every second.
        QCOMPARE(changed.count(), 0);
    }

    void headerSwitchesLanguageAndTheme() {
        TarnwickScreen screen(false);
        screen.show();
        QCOMPARE(screen.sideMenu()->entryTitles().first(), QStringLiteral("المفكرة (المهام والمواعيد)"));
        // The click is delivered before mouseClick returns, so the checks that follow need no
        // waiting.
        QTest::mouseClick(screen.header()->languagePill(), Qt::LeftButton);
        QVERIFY(screen.state().isEnglish());
        // Everything follows at once: menu, tabs, pages.
        QCOMPARE(screen.sideMenu()->entryTitles().first(), QStringLiteral("Planner (Tasks & Schedule)"));
        QCOMPARE(screen.indexTabs()->tab(0)->title(), QStringLiteral("Planner"));
        QCOMPARE(screen.plannerSpread()->calendar()->layoutDirection(), Qt::LeftToRight);

        // Starting from theme 1 lets two clicks cover both a plain step, 1 to 2, and the wrap from
        // the last theme, 2 to 0.
        screen.state().setState([&] { screen.state().data().paperTheme = 1; });
        QTest::mouseClick(screen.header()->themeSwitch(), Qt::LeftButton);
        QCOMPARE(screen.state().data().paperTheme, 2);
        QTest::mouseClick(screen.header()->themeSwitch(), Qt::LeftButton);
        QCOMPARE(screen.state().data().paperTheme, 0);
    }

    void tabsAndMenuSwitchSpreads() {
        TarnwickScreen screen(true);
        screen.resize(1366, 788);
        screen.show();
        // The wallet spread is hidden at start and built when first shown.
        QVERIFY(!screen.walletSpread()->findChild<wallet::ui::WalletSpreadView*>());
        QTest::mouseClick(screen.indexTabs()->tab(1), Qt::LeftButton);
        // The view must exist as soon as the click returns, without another pass of the event
        // loop.
        QVERIFY(screen.walletSpread()->findChild<wallet::ui::WalletSpreadView*>());
        QCOMPARE(screen.state().spreadIndex, 1);
        QCOMPARE(screen.currentSpread(), screen.walletSpread());
        shoot(screen, QStringLiteral("wallet-en"));
        // Switching the language keeps the wallet spread.
        screen.sideMenu()->open();
        // choose stands for picking an entry from the menu. The language entry must leave
        // spreadIndex alone, while the Planner entry below sets it back to 0.
        screen.sideMenu()->choose(SideMenu::Entry::Language);
        QVERIFY(!screen.state().isEnglish());
        QCOMPARE(screen.state().spreadIndex, 1);
        screen.sideMenu()->choose(SideMenu::Entry::Planner);
        QCOMPARE(screen.state().spreadIndex, 0);
        QCOMPARE(screen.currentSpread(), screen.plannerSpread());
    }

    void dayNavigationTurnsThePage_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("English") << true;
        QTest::newRow("Arabic") << false;
    }
    void dayNavigationTurnsThePage() {
        QFETCH(bool, english);
        // The afternoon time is deliberate: the selected dates below are compared with values that
        // carry no time, so 15:45 must not leak into them.
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 15, 45));
        TarnwickScreen screen(english);
        screen.resize(1366, 788);
        screen.show();
        PlannerSpread* spread = screen.plannerSpread();
        // centreOfDay gives the point to click for a day number of the month on show, which is
        // March here, taken from the clock.
        MiniCalendarGrid* grid = spread->calendar()->grid();

        // Tapping 5 March turns backwards; the quick appointment bar books on 5 March.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->centreOfDay(5));
        QVERIFY(screen.state().turning);
        QVERIFY(!screen.state().turnForward);
        QVERIFY(screen.pageTurnEffect()->turning());
        // The dates change when the turn starts, not when it ends, so they are checked while the
        // page is still moving.
        QCOMPARE(screen.state().selectedDate, LocalDateTime(2026, 3, 5));
        QCOMPARE(screen.state().quickDate, LocalDateTime(2026, 3, 5));
        // A second tap during the turn is dropped, not queued.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->centreOfDay(20));
        QCOMPARE(screen.state().selectedDate, LocalDateTime(2026, 3, 5));
        // Brings the running turn to its end at once. Every turn in this test is finished this way
        // before the next input, which would otherwise be dropped.
        finishPageTurn(screen.state());
        QVERIFY(!screen.state().turning);
        QVERIFY(!screen.pageTurnEffect()->turning());
        QCOMPARE(screen.state().selectedDate, LocalDateTime(2026, 3, 5));

        // The forward chevron is last in reading order and moves one day on.
        QToolButton* forward = spread->dayNavigation()->forwardButton();
        QToolButton* back = spread->dayNavigation()->backButton();
        // Reading order is checked by position: the forward button is on the right in English and
        // on the left in Arabic.
        QVERIFY(english ? forward->x() > back->x() : forward->x() < back->x());
        forward->click();
        QVERIFY(screen.state().turnForward);
        QCOMPARE(screen.state().selectedDate, LocalDateTime(2026, 3, 6));
        finishPageTurn(screen.state());
        back->click();
        QCOMPARE(screen.state().selectedDate, LocalDateTime(2026, 3, 5));
        finishPageTurn(screen.state());

        // Tapping the selected day does nothing.
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->centreOfDay(5));
        QVERIFY(!screen.state().turning);

        // The month arrows move the calendar only.
        spread->calendar()->previousButton()->click();
        spread->calendar()->previousButton()->click();
        spread->calendar()->previousButton()->click();
        // Three steps back from March pass February and January and cross into the previous year.
        // The shown month is held as its first day, and the selected day stays where it was.
        QCOMPARE(screen.state().shownMonth, QDate(2025, 12, 1));
        QCOMPARE(screen.state().selectedDate, LocalDateTime(2026, 3, 5));
        // One step on from December 2025 must raise the year again.
        spread->calendar()->nextButton()->click();
        QCOMPARE(spread->calendar()->monthTitle(), english ? QStringLiteral("Jan 2026") : QStringLiteral("يناير 2026"));
    }

    // A calendar with a selected day, today and tinted days, a turn in progress and a confirmation, as pictures.
    void calendarTurnAndConfirmation() {
        // Today is the 9th, entries fall on the 14th and 27th, and the 20th is tapped later, so
        // one picture shows every kind of day.
        ScopedManualClock clock(LocalDateTime(2026, 1, 9, 10, 30));
        TarnwickScreen screen(false);
        screen.state().setState([&] {
            auto& data = screen.state().data();
            data.tasks[QStringLiteral("2026-1-14")].push_back(
                std::make_unique<TaskItem>(QStringLiteral("طبيب الأسنان"), QStringLiteral("🔥")));
            data.appointments[QStringLiteral("2026-1-27")].push_back(
                std::make_unique<AppointmentItem>(QStringLiteral("اجتماع"), QStringLiteral("09:00 AM"), 1));
            data.tasks[QStringLiteral("2026-1-28")]; // an empty list does not tint
            // A key that is no date must not upset the search for days to tint.
            data.tasks[QStringLiteral("not-a-day")].push_back(
                std::make_unique<TaskItem>(QStringLiteral("x"), QStringLiteral("🔥")));
        });
        screen.resize(1366, 788);
        screen.show();
        QVERIFY(PlannerSpread::dayHasEntries(screen.state(), QDate(2026, 1, 27)));
        QVERIFY(!PlannerSpread::dayHasEntries(screen.state(), QDate(2026, 1, 28)));
        MiniCalendarGrid* grid = screen.plannerSpread()->calendar()->grid();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->centreOfDay(20));
        QVERIFY(screen.state().turnForward);
        // Setting the animation's time by hand gives the same picture on a fast or slow machine.
        // Half way at 170 ms means a turn of 340 ms.
        screen.state().pageTurnController()->setCurrentTime(170); // half way
        QVERIFY(screen.pageTurnEffect()->turning());
        shoot(screen, QStringLiteral("turn-forward"));
        finishPageTurn(screen.state());
        QVERIFY(!screen.pageTurnEffect()->turning());
        shoot(screen, QStringLiteral("calendar-ar"));
        const QRect card = screen.plannerSpread()->calendar()->geometry();
        // The picture is cut from the whole screen, so the calendar's corner has to be in screen
        // coordinates. From the geometry above only the size is used.
        const QPoint at = screen.plannerSpread()->calendar()->mapTo(&screen, QPoint(0, 0));
        // This enlarged picture does not go through shoot, so it needs its own check of the
        // variable.
        if (!qEnvironmentVariable("VELMORA_SHOT_DIR").isEmpty())
            screen.grab(QRect(at, card.size()))
                .scaled(card.size() * 3, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .save(QDir(qEnvironmentVariable("VELMORA_SHOT_DIR")).filePath("calendar-zoom.png"));

        // The callback ignores which answer it gets: the test only asks that Escape answers the
        // dialog at all, not that it declines.
        bool answered = false;
        dialogs::confirmDelete(&screen, false, QStringLiteral("سيتم حذف المهمة \"طبيب الأسنان\" نهائياً."),
                               QStringLiteral("The task \"Dentist\" will be deleted for good."),
                               [&](bool) { answered = true; });
        // Gives the dialog time to open and take the focus, because the key press below goes to
        // whichever widget has it.
        QTest::qWait(50);
        shoot(screen, QStringLiteral("confirm-ar"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(answered);
    }

    void closingDuringATurnIsSafe() {
        ScopedManualClock clock(LocalDateTime(2026, 3, 10, 9, 0));
        // Held by pointer so that the test can destroy the screen in the middle of a turn.
        auto screen = std::make_unique<TarnwickScreen>(true);
        screen->state().navigateToDate(LocalDateTime(2026, 3, 11));
        QVERIFY(screen->state().turning);
        // A QPointer does not own its object and turns null when that object is destroyed, which
        // lets the test see both the animation and the state go.
        QPointer<QVariantAnimation> turn = screen->state().pageTurnController();
        QPointer<TarnwickScreenState> state = &screen->state();
        screen.reset();
        QVERIFY(!turn && !state); // the turn went with the screen, so its end can never come
    }
};

// Widgets need a QApplication, which this main creates, unlike the guiless one.
QTEST_MAIN(TestNotebookScreen)
#include "test_notebook_screen.moc"
