/*
 * Shows the tasks of the selected day above a bar for entering new ones. The page keeps no tasks
 * of its own: clicks and input change the screen state, whose changed signal leads back to
 * refresh. Changes to tasks go through setState, folding and the chosen priority through
 * setViewState. refresh compares the state with what was last drawn and rebuilds only the parts
 * that differ. The row handlers look up the clicked index in the list's current rows.
 */
#include "planner/ui/tasks_page.h"

#include "core/day_keys.h"
#include "core/notebook_data.h"
#include "core/notebook_pieces.h"
#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "core/ui/ui_metrics.h"
#include "planner/tasks.h"
#include "planner/ui/planner_icons.h"
#include "planner/ui/tasks_dialogs.h"
#include "planner/ui/tasks_list_view.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString thinScrollBar() {
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: rgba(121,85,72,0.35); border-radius: 3px;"
                          " min-height: 24px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }");
}
// The first ruled line of the page is at 74 and rows are 40 high, so the list begins 34 from the top.
constexpr int listTop = 74 - TaskListView::rowHeight;
} // namespace

// Sets only the structure and fonts. Hint text, colours, the send icon and the direction come from
// setLook, so the bar needs that call before it is shown.
QuickTaskBar::QuickTaskBar(QWidget* parent)
    : QWidget(parent), field_(new QLineEdit(this)), priority_(new QComboBox(this)), send_(new QToolButton(this)) {
    setObjectName(QStringLiteral("quickTaskBar"));
    setFixedHeight(50);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 4, 8, 4);
    layout->setSpacing(6);
    field_->setObjectName(QStringLiteral("quickTaskField"));
    field_->setFrame(false);
    field_->setFont(sizedFont(field_->font(), 14.5));
    layout->addWidget(field_, 1);
    priority_->setObjectName(QStringLiteral("quickPriority"));
    priority_->addItems(planner::priorities());
    priority_->setFont(sizedFont(priority_->font(), 16));
    priority_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(priority_);
    send_->setObjectName(QStringLiteral("quickTaskSend"));
    send_->setAutoRaise(true);
    send_->setCursor(Qt::PointingHandCursor);
    send_->setIconSize(QSize(22, 22));
    layout->addWidget(send_);
}

// To be called again at each change of theme or language, as the hint, the colours and the icon
// are fixed here for the given values.
void QuickTaskBar::setLook(bool english, bool dark, const QColor& ink) {
    dark_ = dark;
    setLayoutDirection(textDirection(english));
    field_->setPlaceholderText(pick(english, QStringLiteral("اكتب مهمة جديدة هنا واضغط Enter..."),
                                    QStringLiteral("Type a new task here & press Enter...")));
    QColor hint = ink;
    hint.setAlphaF(0.45);
    QPalette pal = field_->palette();
    pal.setColor(QPalette::PlaceholderText, hint);
    pal.setColor(QPalette::Text, ink);
    pal.setColor(QPalette::Base, Qt::transparent);
    field_->setPalette(pal);
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }").arg(ink.name()));
    priority_->setStyleSheet(QStringLiteral("QComboBox { background: transparent; border: none; padding: 2px 4px;"
                                            " color: %1; } QComboBox::drop-down { width: 14px; border: none; }")
                                 .arg(ink.name()));
    // The icon is a ready-made picture with its colour and direction drawn in, so it does not
    // follow later changes by itself.
    send_->setIcon(QIcon(plannerIconPixmap(PlannerIcon::Send, dark ? palette::brown100 : palette::brown, 22, 2.0,
                                           textDirection(english))));
    send_->setLayoutDirection(layoutDirection());
    // dark_ is read only in paintEvent, so a repaint is needed for the new background to appear.
    update();
}

void QuickTaskBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards puts the border, 1 wide, wholly inside the widget instead of cutting it
    // at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, dark_ ? QColor(0, 0, 0, int(0.26 * 255)) : QColor(255, 255, 255, int(0.9 * 255)));
    p.setPen(QPen(palette::withAlpha(palette::brown500, 60), 1));
    p.drawPath(path);
}

// The list is made without a parent: the holder's layout gives it one, and the scroll area takes
// over the holder, so both go with the page. The signals are connected before the stored input is
// put into the field.
TasksPage::TasksPage(TarnwickScreenState& state, QWidget* parent)
    : QWidget(parent), state_(state), title_(new QLabel(this)), scroll_(new QScrollArea(this)), list_(new TaskListView),
      bar_(new QuickTaskBar(this)) {
    setObjectName(QStringLiteral("tasksPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 14);
    layout->setSpacing(0);
    title_->setObjectName(QStringLiteral("tasksTitle"));
    title_->setFixedHeight(listTop);
    title_->setFont(sizedFont(title_->font(), 21, QFont::Bold));
    layout->addWidget(title_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroll_->viewport()->setAutoFillBackground(false);
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->setSpacing(0);
    holderLayout->addWidget(list_);
    // The list has a fixed height, so the stretch takes the spare room and keeps the rows at the
    // top, on the ruled lines.
    holderLayout->addStretch(1);
    scroll_->setWidget(holder);
    holder->setAutoFillBackground(false); // setWidget turned it on; the ruled paper shows through
    scroll_->verticalScrollBar()->setStyleSheet(thinScrollBar());
    layout->addWidget(scroll_, 1);
    layout->addSpacing(8);
    layout->addWidget(bar_);

    connect(list_, &TaskListView::foldClicked, this, &TasksPage::onFold);
    connect(list_, &TaskListView::checkClicked, this, &TasksPage::onCheck);
    connect(list_, &TaskListView::titleClicked, this, &TasksPage::onTitle);
    // A plain assignment without setState: a keystroke keeps the draft in the state but does not
    // itself set off a refresh.
    connect(bar_->field(), &QLineEdit::textChanged, this, [this](const QString& text) { state_.taskInput = text; });
    connect(bar_->field(), &QLineEdit::returnPressed, this, &TasksPage::submitQuickTask);
    connect(bar_->sendButton(), &QToolButton::clicked, this, &TasksPage::submitQuickTask);
    // activated comes only from a choice by the user, not from setCurrentIndex, so refresh can set
    // the box without coming back here.
    connect(bar_->priority(), &QComboBox::activated, this, [this](int index) {
        const QString chosen = planner::priorities().value(index);
        state_.setViewState([&] { state_.quickPriority = chosen; });
    });
    connect(&state_, &TarnwickScreenState::changed, this, &TasksPage::refresh);
    bar_->field()->setText(state_.taskInput);
    refreshOnceStateIsFilled(state_, this, &TasksPage::refresh);
}

// Runs in three steps that are decided separately: the look, the rows, then the bar's fields. If
// only the selected day changes, the look is left alone and the gathered groups are reused, but
// the rows are built anew.
void TasksPage::refresh() {
    const NotebookChange& change = state_.change();
    const PaperTheme theme = paperTheme(state_.data().paperTheme);
    const bool english = state_.isEnglish();
    // drawnEnglish_ starts at -1, which matches neither language, so the first call sets the look
    // and the rows in any case.
    const bool look = change.everything || drawnTheme_ != state_.data().paperTheme || drawnEnglish_ != int(english);
    if (look) {
        setLayoutDirection(state_.dir());
        title_->setText(state_.t(QStringLiteral("المهام اليومية"), QStringLiteral("Daily Tasks")));
        title_->setStyleSheet(QStringLiteral("color: %1;").arg(theme.ink.name()));
        title_->setAlignment(Qt::AlignVCenter | Qt::AlignLeading);
        bar_->setLook(english, theme.dark, theme.ink);
        drawnTheme_ = state_.data().paperTheme;
        drawnEnglish_ = int(english);
    }
    // The page shows the day's own tasks and groups kept under other days (open ones carried forward, done ones on
    // their day of completion), so a change of the day or of any day holding a group redraws the rows.
    const QString day = dateKey(state_.selectedDate.date());
    // Must come before the rows are built: otherwise they would be made from groups gathered
    // before the change.
    if (change.groups())
        groupsAway_.reset();
    if (look || day != drawnDay_ || state_.collapsedGroups != drawnCollapsed_ || change.tasksOn(day) ||
        change.groups()) {
        if (!groupsAway_) {
            // The pieces know the days holding groups when they saw the data as it is now.
            const notebook::NotebookPieces& pieces = notebook::piecesOf(state_.data());
            // If the pieces lag behind the data, null is passed rather than an outdated set of
            // days.
            const QSet<QString>* groupDays = pieces.upToDate(state_.data()) ? &pieces.groupTaskDays() : nullptr;
            groupsAway_.emplace(state_.data().tasks, groupDays);
        }
        list_->setRows(planner::taskRows(state_.data().tasks, day, state_.collapsedGroups, *groupsAway_), theme,
                       state_.dir());
        drawnDay_ = day;
        drawnCollapsed_ = state_.collapsedGroups;
    }
    const int priority = planner::priorities().indexOf(state_.quickPriority);
    // A stored priority that is not in the list gives index -1 and leaves the box as it is.
    if (priority >= 0 && bar_->priority()->currentIndex() != priority)
        bar_->priority()->setCurrentIndex(priority);
    // Compared first because setText moves the cursor to the end. While the user types, the state
    // already holds the same text, so a refresh from elsewhere does not disturb the cursor.
    if (bar_->field()->text() != state_.taskInput)
        bar_->field()->setText(state_.taskInput);
}

// Serves both Enter and the send button. Input of spaces alone is ignored and stays in the field;
// other text is passed on as typed, without trimming here.
void TasksPage::submitQuickTask() {
    const QString text = bar_->field()->text();
    if (text.trimmed().isEmpty())
        return;
    const QString day = dateKey(state_.selectedDate.date());
    state_.setState([&] {
        planner::submitQuickTask(state_.data().tasks, day, text, state_.quickPriority);
        // Cleared in the same step as the task is added, so a refresh caused by this change finds
        // an empty draft and does not put the old text back.
        state_.taskInput.clear();
    });
    bar_->field()->clear();
}

// remove returns true if the id was in the set, so one call both unfolds a folded group and tells
// whether it has to be folded instead. refresh then sees a set that differs from drawnCollapsed_
// and rebuilds the rows.
void TasksPage::onFold(int row) {
    const TaskItem* task = list_->rows()[std::size_t(row)].task;
    state_.setViewState([&] {
        if (!state_.collapsedGroups.remove(task->id))
            state_.collapsedGroups.insert(task->id);
    });
}

void TasksPage::onCheck(int row) {
    // A copy, not a reference: the state change can lead to setRows, which replaces the vector the
    // row came from.
    const planner::TaskRow r = list_->rows()[std::size_t(row)];
    // A group is not toggled by its own check box; the user gets a notice and the document stays
    // unchanged.
    if (r.task->isGroup()) {
        const Bilingual message = planner::groupCheckMessage();
        NoticeBar::show(this, message.in(state_.isEnglish()), NoticeTone::Plain, state_.dir());
        return;
    }
    // The day passed is today, even when the page shows another one.
    state_.setState([&] { planner::toggleTask(*r.task, r.parent, todayKey()); });
}

// The menu entries capture the row by value and the page through a QPointer. Each of them asks
// holds before using a task: it checks that the page still exists, then that the document still
// has that task. If either is gone, the entry does nothing.
void TasksPage::onTitle(int row, const QPoint& globalPos) {
    const planner::TaskRow r = list_->rows()[std::size_t(row)];
    // The chosen action runs after the menu closed: the page or the task may be gone by then.
    QPointer<TasksPage> self(this);
    auto holds = [self](const TaskItem* task) {
        return self && task && planner::holdsTask(self->state_.data().tasks, task);
    };
    dialogs::ItemMenu menu;
    // Offered only on top-level rows, so this menu cannot put tasks inside a task that is itself
    // inside a group.
    if (!r.parent)
        menu.extra.append({state_.t(QStringLiteral("إضافة مهام فرعية"), QStringLiteral("Add tasks inside")),
                           plannerIcon(PlannerIcon::ListAdd, palette::success, 18), [self, holds, r] {
                               if (holds(r.task))
                                   tasks_ui::addSubtasks(self->state_, self, r.task);
                           }});
    menu.onEdit = [self, holds, r] {
        if (holds(r.task))
            tasks_ui::editTask(self->state_, self, r.task);
    };
    menu.onDelete = [self, holds, r] {
        if (!holds(r.task))
            return;
        if (r.parent) {
            // Deleting an inside task needs its group as well, so both must still be in the
            // document.
            if (holds(r.parent))
                tasks_ui::deleteSubtask(self->state_, self, r.parent, r.task);
        } else {
            // homeDay is the day the task is kept under, which for a group carried forward differs
            // from the day shown.
            tasks_ui::deleteTask(self->state_, self, r.homeDay, r.task);
        }
    };
    dialogs::showItemMenu(this, state_.isEnglish(), globalPos, std::move(menu));
}
