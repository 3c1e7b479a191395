/*
 * Shows one day's appointments by hour and books new ones from the bar below, all on top of a
 * screen state shared with other code. Clicks and picker answers write to that state through
 * setViewState or setState, and its changed signal runs refresh, which compares the state with the
 * drawn members and redraws the parts that differ. A booking goes from submitQuickAppointment,
 * past a question if the time is taken, to book. Two jobs run beside this cycle: fitTitle sizes
 * the heading to the room it has, and scrollHoursTo7 waits for the list to have a scroll range
 * before moving it.
 */
#include "planner/ui/schedule_page.h"

#include "core/day_keys.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "core/ui/ui_metrics.h"
#include "planner/appointments.h"
#include "planner/hour_slots.h"
#include "planner/ui/planner_icons.h"
#include "planner/ui/schedule_dialogs.h"
#include "planner/ui/schedule_hour_list.h"
#include "planner/ui/schedule_quick_bar.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The first ruled line of the page is at 96 and rows are 36 high, so the hour list begins 60 from the top.
constexpr int listTop = 96 - HourListView::rowHeight;
constexpr int titleSize = 21;
// fitTitle steps down from 21 one size at a time and stops here; a title that is still too wide is
// then shortened.
constexpr int smallestTitleSize = 15;
constexpr int titleGap = 8; // between the title's text and a card over the page
} // namespace

// Keeps a booking and its day together while the clash question is open. It is copied into the
// answer's callback, so a date or time changed in the bar meanwhile does not alter what gets
// booked.
struct BookingRequest {
    planner::QuickBooking booking;
    QDate day;
};

// The page keeps a reference to the state, so the state must outlive it. The navigation row may be
// null; otherwise it is moved into the page's head. The signals are connected before the first
// fill, so handlers can already run while the constructor is finishing.
SchedulePage::SchedulePage(TarnwickScreenState& state, QWidget* dayNavigationRow, QWidget* parent)
    : QWidget(parent), state_(state), title_(new QLabel(this)), scroll_(new QScrollArea(this)),
      hours_(new HourListView), bar_(new QuickAppointmentBar(this)) {
    setObjectName(QStringLiteral("schedulePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(22, 0, 22, 14);
    layout->setSpacing(0);

    auto* head = new QWidget(this);
    head->setFixedHeight(listTop);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 2, 0, 2);
    headLayout->setSpacing(0);
    title_->setObjectName(QStringLiteral("scheduleTitle"));
    title_->setFont(sizedFont(title_->font(), titleSize, QFont::Bold));
    // The title takes the width it is given (fitTitle makes its text fit), never more.
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headLayout->addWidget(title_);
    if (dayNavigationRow) {
        // The row becomes a child of the head and is destroyed with the page, so the caller must
        // not delete it separately afterwards.
        dayNavigationRow->setParent(head);
        headLayout->addWidget(dayNavigationRow, 0, Qt::AlignLeading);
    }
    headLayout->addStretch(1);
    layout->addWidget(head);

    scroll_->setObjectName(QStringLiteral("hourScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    // The list was created without a parent; setWidget hands it to the scroll area, which owns it
    // from here on.
    scroll_->setWidget(hours_);
    hours_->setAutoFillBackground(false); // setWidget turned it on; the ruled paper shows through
    scroll_->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: rgba(121,85,72,0.35); border-radius: 3px;"
                       " min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));
    layout->addWidget(scroll_, 1);
    layout->addSpacing(8);
    layout->addWidget(bar_);

    connect(hours_, &HourListView::rowClicked, this, &SchedulePage::onRow);
    connect(hours_, &HourListView::chipClicked, this, &SchedulePage::onChip);
    // The list opens at 07:00 as soon as it knows its height. That is while the window's first frame is laid out,
    // so the first frame already shows it there; the timer below covers a list that is laid out later.
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
        if (maximum > 0 && !openedAtHour_)
            scrollHoursTo7();
    });
    // The offset is stored only while there is something to scroll. When the range shrinks to
    // nothing the bar drops to 0 by itself, and storing that would lose the position
    // scrollHoursTo7 restores.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (scroll_->verticalScrollBar()->maximum() > 0)
            state_.hoursScrollOffset = value;
    });
    // Typing is a plain assignment outside setViewState, so a keystroke does not announce a view
    // change. The state still holds the text, which lets refresh compare the two and a later page
    // start with it.
    connect(bar_->field(), &QLineEdit::textChanged, this, [this](const QString& text) { state_.apptInput = text; });
    connect(bar_->field(), &QLineEdit::returnPressed, this, &SchedulePage::submitQuickAppointment);
    connect(bar_->saveButton(), &QToolButton::clicked, this, &SchedulePage::submitQuickAppointment);
    connect(bar_->levels(), &LevelDots::levelClicked, this,
            [this](int level) { state_.setViewState([&] { state_.quickLevel = level; }); });
    // The answer comes through a callback, so the page is held by a QPointer and checked first. An
    // empty answer leaves the date as it was.
    connect(bar_->dateChip(), &QToolButton::clicked, this, [this] {
        QPointer<SchedulePage> self(this);
        schedule_ui::pickDate(this, state_.quickDate.date(), [self](std::optional<QDate> day) {
            if (self && day)
                self->state_.setViewState([&] { self->state_.quickDate = LocalDateTime(*day); });
        });
    });
    connect(bar_->timeChip(), &QToolButton::clicked, this, [this] {
        QPointer<SchedulePage> self(this);
        schedule_ui::pickTime(this, state_.isEnglish(), planner::hourOfSlot(state_.quickSlot), state_.quickMinute,
                              [self](std::optional<QTime> time) {
                                  if (!self || !time)
                                      return;
                                  // The state keeps the hour as a slot and the minute apart: 14:35
                                  // becomes the slot for hour 14 and minute 35. Both change in one
                                  // step, so a refresh cannot show the new hour with the old
                                  // minute.
                                  self->state_.setViewState([&] {
                                      self->state_.quickSlot = planner::slotForHour(time->hour());
                                      self->state_.quickMinute = time->minute();
                                  });
                              });
    });
    connect(&state_, &TarnwickScreenState::changed, this, &SchedulePage::refresh);
    bar_->field()->setText(state_.apptInput);
    refreshOnceStateIsFilled(state_, this, &SchedulePage::refresh);
    // Runs once control is back in the event loop and starts the retries for a list that has no
    // scroll range yet.
    QTimer::singleShot(0, this, &SchedulePage::scrollHoursTo7);
}

// Runs on the state's changed signal and once the state is filled. It checks the heading, the hour
// rows and the bar separately, and a change of theme or language redraws all three.
void SchedulePage::refresh() {
    const NotebookChange& change = state_.change();
    const PaperTheme theme = paperTheme(state_.data().paperTheme);
    const bool english = state_.isEnglish();
    // drawnEnglish_ starts at -1, which equals neither 0 nor 1, so the first refresh draws
    // everything.
    const bool look = change.everything || drawnTheme_ != state_.data().paperTheme || drawnEnglish_ != int(english);
    if (look) {
        // The direction must be set before fitTitle below, which reads it to decide on which side
        // a covering card limits the title.
        setLayoutDirection(state_.dir());
        titleText_ = state_.t(QStringLiteral("المواعيد والجدول الزمني"), QStringLiteral("Appointments & Schedule"));
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.ink.name()));
        title_->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
        fitTitle();
        drawnTheme_ = state_.data().paperTheme;
        drawnEnglish_ = int(english);
    }

    // The hour rows show the day's appointments, a payment reminder's paid mark from its plan, and the quick slot.
    const QString day = dateKey(state_.selectedDate.date());
    // The chips hold plain pointers to the appointments, so a change to the day's list has to
    // rebuild them; otherwise a click could follow a pointer to a deleted item. Plans count as
    // well because the paid mark comes from them, and the look because setContent also carries
    // theme and direction.
    if (look || day != drawnDay_ || state_.quickSlot != drawnQuickSlot_ || change.appointmentsOn(day) || change.plans) {
        const AppointmentList* list = state_.data().appointments.find(day);
        std::vector<std::vector<HourListView::Chip>> chips;
        chips.reserve(std::size_t(planner::hourSlots().size()));
        // A slot without appointments still gets an empty row. That keeps row n of the chips
        // beside label n, which onRow and onChip rely on when they use a row number as an index.
        for (const QString& slot : planner::hourSlots()) {
            std::vector<HourListView::Chip> row;
            for (AppointmentItem* item : planner::appointmentsInRow(list, slot)) {
                const auto reminder = reminderOf(state_.data(), *item);
                row.push_back({item, reminder && reminder->paid()});
            }
            chips.push_back(std::move(row));
        }
        hours_->setContent(planner::hourSlots(), std::move(chips), state_.quickSlot, theme, state_.dir());
        drawnDay_ = day;
        drawnQuickSlot_ = state_.quickSlot;
    }

    const QString dateText = planner::dateChipText(state_.quickDate.date());
    const QString timeText = planner::timeLabel(planner::hourOfSlot(state_.quickSlot), state_.quickMinute);
    // The three values are joined into one key, so a single comparison covers them: going from
    // level 1 to level 2 changes the last part and redraws the bar.
    const QString bar = QStringLiteral("%1|%2|%3").arg(dateText, timeText).arg(state_.quickLevel);
    if (look || bar != drawnBar_) {
        bar_->setLook(english, theme.dark, theme.ink, dateText, timeText, state_.quickLevel);
        drawnBar_ = bar;
    }
    // While the user types, both texts are equal and the field is left alone. Setting it
    // regardless would throw the cursor to the end on each refresh.
    if (bar_->field()->text() != state_.apptInput)
        bar_->field()->setText(state_.apptInput);
}

// An invalid rectangle, such as a default QRect, lifts the limit and gives the title the full
// width again.
void SchedulePage::keepTitleClearOf(const QRect& covered) {
    if (covered == covered_)
        return;
    covered_ = covered;
    fitTitle();
}

void SchedulePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitTitle();
}

// Measures titleText_, the whole title, and not what the label shows at the moment, so a shortened
// title grows back when room returns. It must run again whenever the text, the direction, the
// covered area or the page's width changes.
void SchedulePage::fitTitle() {
    // A page not yet given its size has only a widget's nominal width: fitting to it would measure the title at
    // every size down to the smallest, loading a font for each, only for the layout to fit it again. Until then
    // the title stands whole at its full size; the page's first resize fits it to the room it has.
    if (!testAttribute(Qt::WA_Resized)) {
        const QFont full = sizedFont(title_->font(), titleSize, QFont::Bold);
        if (title_->font() != full)
            title_->setFont(full);
        if (title_->text() != titleText_)
            title_->setText(titleText_);
        title_->setToolTip(QString());
        return;
    }
    // The room runs from the title's leading edge to the covering card, or to the page's margin when the card
    // lies elsewhere.
    // Measured from the page's own margins: the title's row may not be laid out yet when the page is resized.
    const QMargins margins = layout()->contentsMargins();
    // With a page 500 wide and margins of 22, this band starts at 22 and is 456 wide. Its height
    // is 60 / 2 = 30, so a card whose top is at 29 or lower does not limit the title.
    const QRect label(margins.left(), 0, width() - margins.left() - margins.right(), listTop / 2);
    int room = label.width();
    if (covered_.isValid() && covered_.top() < label.bottom() && covered_.bottom() > label.top()) {
        // The title starts at the right in a right-to-left layout, so the card's right edge is the
        // limit there. In the other direction, with the band starting at 22, a card whose left
        // edge is at 300 leaves 300 - 22 - 8 = 270.
        if (layoutDirection() == Qt::RightToLeft)
            room = std::min(room, label.right() - covered_.right() - titleGap);
        else
            room = std::min(room, covered_.left() - label.left() - titleGap);
    }
    // A card lying over the title's leading edge gives a negative room; it counts as none.
    room = std::max(room, 0);
    int size = titleSize;
    QFont font = sizedFont(title_->font(), size, QFont::Bold);
    // A title 300 wide at size 21 with a room of 270 needs about 286 at 20, 271 at 19 and 257 at
    // 18, so it settles at 18. Size 15 is accepted without measuring, since the next step shortens
    // whatever is too long.
    while (size > smallestTitleSize && QFontMetrics(font).horizontalAdvance(titleText_) > room)
        font = sizedFont(font, --size, QFont::Bold);
    const QString shown = QFontMetrics(font).elidedText(titleText_, Qt::ElideRight, room);
    if (title_->font() != font)
        title_->setFont(font);
    if (title_->text() != shown)
        title_->setText(shown);
    // The tooltip gives the full title only when the label shows a shortened one.
    title_->setToolTip(shown == titleText_ ? QString() : titleText_);
}

// Called by the timer and by the range change, whichever finds a scroll range first. A position
// other than 0 is left alone, so a list that has already been moved does not jump.
void SchedulePage::scrollHoursTo7() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    if (bar->maximum() > 0) {
        // From now on range changes no longer trigger a scroll, so a later resize keeps the user's
        // position.
        openedAtHour_ = true;
        // The list opens at 07:00 (or where it was left); a list that was reset to the top goes back there.
        if (bar->value() == 0)
            bar->setValue(int(state_.hoursScrollOffset));
        return;
    }
    // Counting from zero, this allows 49 repeats 100 ms apart, about five seconds, and then gives
    // up. The count lives in the state, so a new page on the same state continues it.
    if (++state_.scrollTries < maxScrollTries)
        QTimer::singleShot(scrollRetryMs, this, &SchedulePage::scrollHoursTo7);
}

// Picking a row moves the quick bar to that full hour; a minute chosen earlier is reset to 0.
void SchedulePage::onRow(int row) {
    const QString slot = hours_->slotLabels().value(row);
    state_.setViewState([&] {
        state_.quickSlot = slot;
        state_.quickMinute = 0;
    });
}

// The row and index must belong to the chips now in the list. The menu's callbacks may run after
// the page or the appointment is gone, so they test both before acting.
void SchedulePage::onChip(int row, int index, const QPoint& globalPos) {
    AppointmentItem* item = hours_->chipsOf(row)[std::size_t(index)].item;
    // Taken when the menu opens, so a deletion applies to this day even if another one is selected
    // meanwhile.
    const QString day = dateKey(state_.selectedDate.date());
    QPointer<SchedulePage> self(this);
    dialogs::ItemMenu menu;
    const auto reminder = reminderOf(state_.data(), *item);
    // The body dereferences the reminder, so reminderActions must return nothing when there is
    // none.
    for (planner::ReminderAction action : planner::reminderActions(reminder)) {
        const Bilingual label = planner::reminderActionLabel(action);
        const QColor green = palette::success;
        const QIcon icon = plannerIcon(action == planner::ReminderAction::MarkPaid     ? PlannerIcon::CheckCircle
                                       : action == planner::ReminderAction::MarkUnpaid ? PlannerIcon::Undo
                                                                                       : PlannerIcon::Repeat,
                                       green, 18);
        // The entries keep the plan's id and the payment's index by value, not a pointer into the
        // plan.
        const QString planId = reminder->plan->id;
        const int paymentIndex = reminder->paymentIndex;
        menu.extra.append({label.in(state_.isEnglish()), icon, [self, action, planId, paymentIndex] {
                               if (!self)
                                   return;
                               // The wallet's flows find the plan by id, so a plan deleted meanwhile is skipped.
                               if (action == planner::ReminderAction::OpenPlan)
                                   emit self->planRequested(planId);
                               else
                                   emit self->paymentPaidRequested(planId, paymentIndex,
                                                                   action == planner::ReminderAction::MarkPaid);
                           }});
    }
    menu.onEdit = [self, item] {
        if (self && schedule_ui::holdsAppointment(self->state_, item))
            schedule_ui::editAppointment(self->state_, self, item);
    };
    menu.onDelete = [self, item, day] {
        if (self && schedule_ui::holdsAppointment(self->state_, item))
            schedule_ui::deleteAppointment(self->state_, self, day, item);
    };
    dialogs::showItemMenu(this, state_.isEnglish(), globalPos, std::move(menu));
}

void SchedulePage::submitQuickAppointment() {
    const auto booking = planner::quickBooking(bar_->field()->text(), state_.quickDate.date(), state_.quickSlot,
                                               state_.quickMinute, state_.quickLevel);
    // Without a booking nothing changes, and the typed text stays in the field.
    if (!booking)
        return;
    const BookingRequest request{*booking, state_.quickDate.date()};
    // Clashes are looked up on the booking's own day, which need not be the day on screen.
    const auto clashes =
        planner::findClashes(state_.data().appointments.find(booking->dayKey), booking->slot, booking->minute);
    if (clashes.empty()) {
        book(request, false);
        return;
    }
    QStringList titles;
    for (const AppointmentItem* item : clashes)
        titles << item->title;
    QPointer<SchedulePage> self(this);
    // No answer books nothing. Replace books with the replace flag set, and any other answer books
    // with it unset.
    schedule_ui::askAppointmentConflict(this, state_.isEnglish(),
                                        planner::timeLabel(planner::hourOfSlot(booking->slot), booking->minute), titles,
                                        [self, request](std::optional<schedule_ui::ClashAnswer> answer) {
                                            if (self && answer)
                                                self->book(request, *answer == schedule_ui::ClashAnswer::Replace);
                                        });
}

void SchedulePage::book(const BookingRequest& request, bool replace) {
    // The booking and the emptied input go in as one change, so a refresh sees either both or
    // neither.
    state_.setState([&] {
        planner::bookAppointment(state_.data().appointments, request.booking, replace);
        state_.apptInput.clear();
    });
    bar_->field()->clear();
    // The list shows the selected day only, so a booking for another day would leave no visible
    // trace without this notice.
    if (request.booking.dayKey != dateKey(state_.selectedDate.date())) {
        const Bilingual message = planner::bookedOnOtherDayMessage(request.day);
        NoticeBar::show(this, message.in(state_.isEnglish()), NoticeTone::Info, state_.dir());
    }
}
