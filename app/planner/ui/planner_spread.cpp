/*
 * Lays the tasks page, the fold and the schedule page side by side and keeps them in step with the
 * screen state. Clicks on the day row and the calendar only change the state; its changed signal
 * then leads to refresh, which compares the state with what was last drawn and passes on what
 * differs. The calendar is outside the layout, so it is positioned by hand after each new model
 * and each resize of the schedule page.
 */
#include "planner/ui/planner_spread.h"

#include "core/day_keys.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_page.h"
#include "planner/calendar_grid.h"
#include "planner/ui/day_navigation_row.h"
#include "planner/ui/mini_calendar.h"
#include "planner/ui/planner_pages.h"
#include "planner/ui/schedule_page.h"

#include <QEvent>
#include <QHBoxLayout>

// Members are initialised in the order of their declaration, so schedulePage_ must stay declared
// before calendar_, which takes it as parent. dayNavigation_ starts without a parent and is handed
// to the schedule page's content below.
PlannerSpread::PlannerSpread(TarnwickScreenState& state, QWidget* parent)
    : QWidget(parent), state_(state), tasksPage_(new PaperPage(74, 40, this)), fold_(new FoldStrip(this)),
      schedulePage_(new PaperPage(96, 36, this)), dayNavigation_(new DayNavigationRow),
      calendar_(new MiniCalendar(schedulePage_)) {
    setObjectName(QStringLiteral("plannerSpread"));
    // The spread never mirrors; each page lays out its own contents in the language's direction.
    setLayoutDirection(Qt::LeftToRight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch factors share the width left beside the fold: 1050 pixels become 500 for the
    // tasks and 550 for the schedule.
    row->addWidget(tasksPage_, 10);
    row->addWidget(fold_);
    row->addWidget(schedulePage_, 11);

    tasksPage_->setContent(planner_pages::makeTasksPageContent(state, tasksPage_));
    schedulePage_->setContent(planner_pages::makeSchedulePageContent(state, dayNavigation_, schedulePage_));
    schedulePage_->installEventFilter(this);

    connect(dayNavigation_, &DayNavigationRow::backRequested, this,
            [this] { state_.navigateToDate(state_.selectedDate.addSecs(-86400)); });
    connect(dayNavigation_, &DayNavigationRow::forwardRequested, this,
            [this] { state_.navigateToDate(state_.selectedDate.addSecs(86400)); });
    // Only shownMonth changes, so paging through the months leaves the selected day where it is.
    connect(calendar_, &MiniCalendar::previousMonthRequested, this,
            [this] { state_.setViewState([this] { state_.shownMonth = planner::previousMonth(state_.shownMonth); }); });
    connect(calendar_, &MiniCalendar::nextMonthRequested, this,
            [this] { state_.setViewState([this] { state_.shownMonth = planner::nextMonth(state_.shownMonth); }); });
    connect(calendar_, &MiniCalendar::dayTapped, this,
            [this](const QDate& day) { state_.navigateToDate(LocalDateTime(day)); });
    connect(&state_, &TarnwickScreenState::changed, this, &PlannerSpread::refresh);
    // "Today" moves at midnight; the calendar follows the clock without a full redraw.
    connect(&state_, &TarnwickScreenState::clockTicked, this, [this] {
        // refresh puts the new date into the model, so later ticks do nothing until the date
        // changes again.
        if (calendar_->model().today != state_.now.date())
            refresh();
    });
    refreshOnceStateIsFilled(state_, this, &PlannerSpread::refresh);
}

// A key with an empty list counts the same as a missing key.
bool PlannerSpread::dayHasEntries(const TarnwickScreenState& state, const QDate& day) {
    const QString key = dateKey(day);
    const NotebookData& data = state.data();
    const auto* tasks = data.tasks.find(key);
    if (tasks && !tasks->empty())
        return true;
    const auto* appointments = data.appointments.find(key);
    return appointments && !appointments->empty();
}

void PlannerSpread::refresh() {
    const NotebookChange& change = state_.change();
    const NotebookData& data = state_.data();
    const PaperTheme theme = paperTheme(data.paperTheme);
    const bool english = state_.isEnglish();
    // drawnEnglish_ starts at -1 and int(english) is 0 or 1, so the first call counts as a change
    // of look and draws everything.
    const bool look = change.everything || drawnTheme_ != data.paperTheme || drawnEnglish_ != int(english);
    if (look) {
        tasksPage_->setTheme(theme);
        schedulePage_->setTheme(theme);
        fold_->setTheme(theme);
    }
    if (look || drawnDay_ != state_.selectedDate.date())
        dayNavigation_->setDay(state_.selectedDate.date(), english, theme.dark);
    // Stored before the early return below; otherwise a skipped calendar would leave the old
    // values and the next call would see a change again.
    drawnTheme_ = data.paperTheme;
    drawnEnglish_ = int(english);
    drawnDay_ = state_.selectedDate.date();

    const int weekStart = planner::effectiveWeekStart(data.weekStart, english);
    // Joins what decides the calendar's layout into one comparable key. A shownMonth of 1 March
    // 2024 with 5 March both selected and today begins 2460371|2460375|2460375.
    const QString calendar = QStringLiteral("%1|%2|%3|%4")
                                 .arg(state_.shownMonth.toJulianDay())
                                 .arg(state_.selectedDate.date().toJulianDay())
                                 .arg(state_.now.date().toJulianDay())
                                 .arg(weekStart);
    // Changed tasks or appointments can alter the day marks while the key stays equal, so they are
    // asked about separately.
    if (!look && calendar == drawnCalendar_ && !change.tasks() && !change.appointments())
        return;
    drawnCalendar_ = calendar;
    MiniCalendarModel model;
    model.shownMonth = state_.shownMonth;
    model.selectedDay = state_.selectedDate.date();
    model.today = state_.now.date();
    model.english = english;
    model.weekStart = weekStart;
    model.hasEntries = [this](const QDate& day) { return dayHasEntries(state_, day); };
    model.ink = theme.ink;
    model.darkPaper = theme.dark;
    calendar_->setModel(std::move(model));
    placeCalendar();
}

void PlannerSpread::placeCalendar() {
    // Pinned to the top corner where reading ends: right in English, left in Arabic.
    const int x = state_.isEnglish() ? schedulePage_->width() - calendarSide - MiniCalendar::cardWidth : calendarSide;
    // x and calendarTop are the card's corner; the widget itself starts further left and higher.
    // On a page 800 wide with a card of 174, x is 608 in English and 18 in Arabic.
    calendar_->move(x - MiniCalendar::shadowRoom, calendarTop - MiniCalendar::clipRoom);
    // The page content is created after the calendar and would otherwise be stacked above it.
    calendar_->raise();
    // Other content, such as a plain titled page, has no SchedulePage child and needs no title
    // adjustment.
    if (auto* page = schedulePage_->findChild<SchedulePage*>()) {
        const QRect card(x, calendarTop, MiniCalendar::cardWidth, calendar_->height());
        // Subtracting the page's origin turns paper coordinates into the page's own: with the page
        // at (20, 10), a card at (608, 14) becomes (588, 4).
        page->keepTitleClearOf(card.translated(-page->mapTo(schedulePage_, QPoint())));
    }
}

bool PlannerSpread::eventFilter(QObject* watched, QEvent* event) {
    if (watched == schedulePage_ && event->type() == QEvent::Resize)
        placeCalendar();
    return QWidget::eventFilter(watched, event);
}
