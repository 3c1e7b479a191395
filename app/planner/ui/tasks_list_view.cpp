/*
 * Draws the task rows in one widget and turns left clicks into signals carrying a row index.
 * setRows replaces the rows and sets the widget's height from their number. layoutOf works out the
 * parts of a row left to right as if it were the top row, and place then moves them down and
 * mirrors them if needed. Painting and hit testing both go through these two, so a change to the
 * geometry reaches both. The rows point at tasks kept elsewhere, which must stay alive for as long
 * as the rows are painted.
 */
#include "planner/ui/tasks_list_view.h"

#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"
#include "planner/ui/planner_icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace {

const QColor brown = palette::brown500;      // open plain task
const QColor lightBrown = palette::brown300; // open group
const QColor doneBrown = palette::brown200;  // done plain task
const QColor green = palette::green;         // done group

QFont titleFont(const QFont& base, bool inside, bool group) {
    return sizedFont(base, inside ? 14.5 : 15.5, group ? QFont::Bold : QFont::Normal);
}

QFont badgeFont(const QFont& base) {
    return sizedFont(base, 11.5, QFont::Bold);
}

QFont priorityFont(const QFont& base) {
    return sizedFont(base, 17);
}

// Used both by the layout and by the request for drawing ahead, so the two agree on the size of
// the mark.
constexpr int prioritySize = 26;
constexpr QPainter::RenderHints paintHints = QPainter::Antialiasing | QPainter::TextAntialiasing;

} // namespace

TaskListView::TaskListView(QWidget* parent) : QWidget(parent), theme_(paperTheme(0)) {
    setObjectName(QStringLiteral("taskList"));
    // paintEvent fills no background, so Qt must not take the widget for opaque: what lies behind
    // it has to show between the marks.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(true);
}

// Font, box size, alignment, direction and the last flag repeat what paintEvent passes for the
// priority; a change in one place needs the same change in the other.
colour_texts_ahead::Request TaskListView::prioritiesAhead() {
    std::vector<colour_texts_ahead::Text> texts;
    for (const QString& priority : planner::priorities())
        texts.push_back({priority, priorityFont(QApplication::font()), QSize(prioritySize, prioritySize),
                         Qt::AlignHCenter, Qt::LeftToRight, false});
    colour_texts_ahead::Device device;
    // Without a primary screen the device keeps its default ratio and dpi.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        device.devicePixelRatio = screen->devicePixelRatio();
        device.dpi = qRound(screen->logicalDotsPerInchY());
    }
    device.hints = paintHints;
    return colour_texts_ahead::request(std::move(texts), device);
}

// The height follows the number of rows: three rows give 120, no rows give 0. A press under way is
// forgotten, because its index may now mean another row. The repaint is asked for explicitly,
// since an equal number of rows leaves the size as it was.
void TaskListView::setRows(std::vector<planner::TaskRow> rows, const PaperTheme& theme, Qt::LayoutDirection direction) {
    rows_ = std::move(rows);
    theme_ = theme;
    direction_ = direction;
    setFixedHeight(int(rows_.size()) * rowHeight);
    pressed_ = {-1, Zone::None};
    update();
}

QString TaskListView::badgeText(const TaskItem& task) const {
    return QStringLiteral("%1/%2").arg(task.doneSubtasks()).arg(task.subtasks.size());
}

// Mirroring keeps the distance to the edge: at width 400 a part at left 8 and 20 wide moves to 400
// - 8 - 20 = 372. For row 2 everything also moves down by 80.
QRect TaskListView::place(const QRect& ltr, int row) const {
    QRect r = ltr.translated(0, row * rowHeight);
    if (direction_ == Qt::RightToLeft)
        r.moveLeft(width() - ltr.left() - ltr.width());
    return r;
}

// Works from both ends towards the middle, and the title gets what is left. A top-level group at
// width 400 has its chevron at 8, its check box at 34 and its title from 66. From the other end
// the priority starts at 366, and a badge 40 wide starts at 320, so the title ends at 312. The
// index must be a valid row.
TaskListView::Layout TaskListView::layoutOf(int row) const {
    Layout l;
    const planner::TaskRow& r = rows_[std::size_t(row)];
    const bool group = r.task->isGroup();
    int x = 8 + (r.parent ? indent : 0);
    if (group) {
        l.fold = QRect(x, 10, 20, 20);
        x += 26;
    }
    const int box = r.parent ? 18 : 20;
    l.check = QRect(x, (rowHeight - box) / 2, box, box);
    x += box + 12;
    int end = width() - 8;
    if (!r.parent) {
        l.priority = QRect(end - prioritySize, (rowHeight - prioritySize) / 2, prioritySize, prioritySize);
        end -= 32;
    }
    if (group) {
        const int w = QFontMetrics(badgeFont(font())).horizontalAdvance(badgeText(*r.task)) + 16;
        l.badge = QRect(end - w, 10, w, 20);
        end -= w + 8;
    }
    // A long badge on a narrow widget could make the width negative, so it stops at 0.
    l.title = QRect(x, 0, std::max(0, end - x), rowHeight);
    // The tap area runs on under the badge and the priority, so a click on either counts as a
    // click on the title.
    l.tapTitle = QRect(x, 0, std::max(0, width() - 8 - x), rowHeight);
    return l;
}

// Only groups have a chevron; other rows give an empty rectangle, which contains no point. The
// margin makes the 20 by 20 chevron a target of 28 by 32.
QRect TaskListView::foldRect(int row) const {
    const Layout l = layoutOf(row);
    return l.fold.isNull() ? QRect() : place(l.fold.adjusted(-4, -6, 4, 6), row);
}

QRect TaskListView::checkRect(int row) const {
    return place(layoutOf(row).check.adjusted(-5, -5, 5, 5), row);
}

QRect TaskListView::titleRect(int row) const {
    return place(layoutOf(row).tapTitle, row);
}

void TaskListView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHints(paintHints);
    // Only rows touched by the exposed area are painted: from 85 to 130 these are rows 2 and 3.
    // With no rows, last is -1 and the loop does not run.
    const int first = std::max(0, event->rect().top() / rowHeight);
    const int last = std::min(int(rows_.size()) - 1, event->rect().bottom() / rowHeight);
    const QColor ink = theme_.ink;
    for (int i = first; i <= last; ++i) {
        const planner::TaskRow& row = rows_[std::size_t(i)];
        const TaskItem& task = *row.task;
        const bool group = task.isGroup();
        const Layout l = layoutOf(i);

        if (group) {
            // A group always has inside tasks, so it is folded exactly when its inside rows do not follow.
            const bool unfolded = std::size_t(i + 1) < rows_.size() && rows_[std::size_t(i + 1)].parent == row.task;
            paintPlannerIcon(p, unfolded ? PlannerIcon::ChevronDown : PlannerIcon::ChevronAlong, place(l.fold, i),
                             brown, direction_);
        }

        // The check box.
        const QColor boxColour = group ? (task.isDone ? green : lightBrown) : (task.isDone ? doneBrown : brown);
        const QRectF box = QRectF(place(l.check, i)).adjusted(1, 1, -1, -1);
        if (task.isDone) {
            p.setPen(Qt::NoPen);
            p.setBrush(boxColour);
            p.drawRoundedRect(box, 3, 3);
            p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            const double w = box.width();
            p.drawPolyline(QPolygonF{QPointF(box.left() + w * 0.22, box.top() + w * 0.52),
                                     QPointF(box.left() + w * 0.42, box.top() + w * 0.72),
                                     QPointF(box.left() + w * 0.78, box.top() + w * 0.3)});
        } else {
            // The outline is drawn half a pixel further in, so the pen, 2 wide, stays inside the
            // cell: a cell of 20 leaves a path of 17 and an outline 19 across.
            p.setPen(QPen(boxColour, 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        }

        // The title.
        QFont f = titleFont(font(), row.parent != nullptr, group);
        f.setStrikeOut(task.isDone);
        QColor titleColour = ink;
        if (task.isDone)
            titleColour.setAlphaF(0.45);
        p.setPen(titleColour);
        const QRect titleBox = place(l.title, i);
        texts_.draw(p, QRectF(titleBox), task.title, f, direction_ == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft,
                    direction_);

        if (group) {
            const QRect badge = place(l.badge, i);
            p.setPen(Qt::NoPen);
            p.setBrush(task.isDone ? palette::green100 : palette::brown50);
            p.drawRoundedRect(QRectF(badge), 10, 10);
            p.setPen(task.isDone ? palette::success : palette::brown);
            texts_.draw(p, QRectF(badge), badgeText(task), badgeFont(font()), Qt::AlignHCenter, Qt::LeftToRight, false);
        }
        if (!row.parent) {
            p.setPen(ink);
            texts_.draw(p, QRectF(place(l.priority, i)), task.priority, priorityFont(font()), Qt::AlignHCenter,
                        Qt::LeftToRight, false);
        }
    }
}

// The order decides where areas overlap: in a top-level group the widened chevron reaches x 31 and
// the widened check box begins at 29, so the chevron wins there. Negative positions need their own
// test because -5 / 40 is 0 in C++ and would name the first row.
std::pair<int, TaskListView::Zone> TaskListView::hit(const QPoint& pos) const {
    const int row = pos.y() / rowHeight;
    if (pos.y() < 0 || row >= int(rows_.size()))
        return {-1, Zone::None};
    if (foldRect(row).contains(pos))
        return {row, Zone::Fold};
    if (checkRect(row).contains(pos))
        return {row, Zone::Check};
    if (titleRect(row).contains(pos))
        return {row, Zone::Title};
    return {row, Zone::None};
}

void TaskListView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? hit(event->position().toPoint()) : std::pair{-1, Zone::None};
}

// A click counts only if the button is released in the row and zone where it was pressed. The
// press is cleared before the signal goes out, as a receiver may call setRows on this view.
void TaskListView::mouseReleaseEvent(QMouseEvent* event) {
    const auto pressed = std::exchange(pressed_, {-1, Zone::None});
    if (event->button() != Qt::LeftButton || pressed.first < 0 || hit(event->position().toPoint()) != pressed)
        return;
    switch (pressed.second) {
    case Zone::Fold:
        emit foldClicked(pressed.first);
        break;
    case Zone::Check:
        emit checkClicked(pressed.first);
        break;
    case Zone::Title:
        emit titleClicked(pressed.first, event->globalPosition().toPoint());
        break;
    case Zone::None:
        break;
    }
}
