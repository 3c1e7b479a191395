/*
 * Draws the hour rows with their appointment chips and turns clicks into row and chip signals.
 * setContent replaces labels and chips together; painting and hit testing then take their boxes
 * from the same chipRect, so a click finds the chip drawn at that spot. Positions are worked out
 * left to right and passed through mirrored for right-to-left, first within the row and then
 * within each chip.
 */
#include "planner/ui/schedule_hour_list.h"

#include "core/records.h"
#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"
#include "planner/hour_slots.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor brown = palette::brown500;
const QColor darkBrown = palette::brown;
constexpr int chipGap = 6;

} // namespace

// Values other than 0 and 2 share the default colour, so an unexpected level is drawn like level
// 1.
QColor levelColour(int level) {
    switch (level) {
    case 0:
        return palette::teal500; // teal
    case 2:
        return palette::redAccent; // red accent
    default:
        return palette::amberDeep; // amber 700
    }
}

HourListView::HourListView(QWidget* parent) : QWidget(parent), theme_(paperTheme(0)) {
    setObjectName(QStringLiteral("hourList"));
}

void HourListView::setContent(const QStringList& labels, std::vector<std::vector<Chip>> chips, const QString& quickSlot,
                              const PaperTheme& theme, Qt::LayoutDirection direction) {
    slots_ = labels;
    chips_ = std::move(chips);
    // Gives each label exactly one chip list: missing rows become empty and extra ones are
    // dropped. Painting and hit testing index chips_ by row without a check of their own and
    // depend on this.
    chips_.resize(std::size_t(slots_.size()));
    quickSlot_ = quickSlot;
    theme_ = theme;
    direction_ = direction;
    setFixedHeight(int(slots_.size()) * rowHeight);
    // Old indices could name a different chip in the new content, so a press made before the
    // change no longer counts as a click.
    pressed_ = {-1, -1};
    update();
}

QString HourListView::chipTime(const AppointmentItem& item) {
    return planner::timeLabel(planner::hourOfSlot(item.hourSlot), item.minute);
}

QString HourListView::chipTitle(const Chip& chip) {
    return chip.paidReminder ? QStringLiteral("✅ ") + chip.item->title : chip.item->title;
}

QRect HourListView::mirrored(const QRect& ltr, const QRect& within) const {
    if (direction_ == Qt::LeftToRight)
        return ltr;
    QRect r = ltr;
    // Swaps the distances to the two edges. In a box from 0 to 399, a rectangle from 4 to 53 moves
    // to 0 + 399 - 53 = 346 and ends at 395, again 4 from the edge.
    r.moveLeft(within.left() + within.right() - ltr.right());
    return r;
}

QRect HourListView::rowRect(int row) const {
    return QRect(0, row * rowHeight, width(), rowHeight);
}

QRect HourListView::chipRect(int row, int index) const {
    const int n = int(chips_[std::size_t(row)].size());
    const int left = labelWidth + 8;
    const int area = width() - 6 - left;
    // Shares the area equally after taking off the gaps: 300 pixels for 3 chips give (300 - 12) /
    // 3 = 96 each, starting at offsets 0, 102 and 204. The max avoids a division by zero for an
    // empty row.
    const int w = (area - chipGap * (n - 1)) / std::max(1, n);
    const QRect ltr(left + index * (w + chipGap), row * rowHeight + 4, w, rowHeight - 8);
    return mirrored(ltr, rowRect(row));
}

void HourListView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Limits painting to the rows that touch the exposed area: with rows of 36, an area from 80 to
    // 119 needs rows 2 and 3.
    const int first = std::max(0, event->rect().top() / rowHeight);
    const int last = std::min(int(slots_.size()) - 1, event->rect().bottom() / rowHeight);
    const QColor ink = theme_.ink;
    for (int row = first; row <= last; ++row) {
        const QRect rowBox = rowRect(row);
        const bool quick = slots_[row] == quickSlot_;
        if (quick) {
            p.fillRect(rowBox.adjusted(0, 1, 0, -1), palette::withAlpha(palette::brown500, int(0.07 * 255)));
        }
        // The label, left-to-right at the start side.
        const QRect label = mirrored(QRect(4, rowBox.top(), labelWidth - 4, rowHeight), rowBox);
        QColor labelColour = ink;
        labelColour.setAlphaF(0.65);
        p.setPen(quick ? (theme_.dark ? palette::brown100 : darkBrown) : labelColour);
        texts_.draw(p, QRectF(label), slots_[row], sizedFont(font(), 12.5, quick ? QFont::Bold : QFont::DemiBold),
                    Qt::AlignLeft, Qt::LeftToRight, false);

        const auto& chips = chips_[std::size_t(row)];
        for (int i = 0; i < int(chips.size()); ++i) {
            const Chip& chip = chips[std::size_t(i)];
            const QRect box = chipRect(row, i);
            QPainterPath path;
            // The half-pixel inset centres the one-pixel outline on whole pixels and keeps it
            // inside the box.
            path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p.fillPath(path, theme_.dark ? palette::darkBrown : palette::paleCream);
            p.setPen(QPen(palette::withAlpha(palette::brown500, 77), 1));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);

            // Inside the chip, in reading order: the dot, the time, the title.
            int x = box.left() + 8;
            // Each call takes the next piece of the chip and moves x past it plus a gap of 6, so
            // the calls must follow reading order. In a box starting at 100, the dot takes 108 and
            // the time starts at 122.
            const auto inner = [&](int w) {
                const QRect r = mirrored(QRect(x, box.top(), w, box.height()), box);
                x += w + 6;
                return r;
            };
            const QRect dot = inner(8);
            p.setPen(Qt::NoPen);
            p.setBrush(levelColour(chip.item->level));
            p.drawEllipse(QRectF(dot.left(), dot.center().y() - 3.5, 8, 8));

            const QFont timeFont = sizedFont(font(), 11.5, QFont::Bold);
            const QString time = chipTime(*chip.item);
            const QRect timeBox = inner(QFontMetrics(timeFont).horizontalAdvance(time) + 2);
            p.setPen(theme_.dark ? palette::brown100 : brown);
            texts_.draw(p, QRectF(timeBox), time, timeFont, Qt::AlignLeft, Qt::LeftToRight, false);

            QFont titleFont = sizedFont(font(), 13.5, QFont::DemiBold);
            titleFont.setStrikeOut(chip.paidReminder);
            QColor titleColour = ink;
            if (chip.paidReminder)
                titleColour.setAlpha(128);
            p.setPen(titleColour);
            // The title gets what the dot and the time leave, less a margin of 8; in a narrow chip
            // this would turn negative without the max.
            const int titleWidth = std::max(0, box.right() - 8 - x);
            const QRect titleBox = inner(titleWidth);
            texts_.draw(p, QRectF(titleBox), chipTitle(chip), titleFont,
                        direction_ == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft, direction_);
        }
    }
}

std::pair<int, int> HourListView::hit(const QPoint& pos) const {
    // Integer division rounds towards zero, so a position just above the list would otherwise
    // count as row 0.
    if (pos.y() < 0)
        return {-1, -1};
    const int row = pos.y() / rowHeight;
    if (row >= int(slots_.size()))
        return {-1, -1};
    for (int i = 0; i < int(chips_[std::size_t(row)].size()); ++i)
        if (chipRect(row, i).contains(pos))
            return {row, i};
    // A valid row with -1 means the label, a gap or free space was hit rather than a chip.
    return {row, -1};
}

void HourListView::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton ? hit(event->position().toPoint()) : std::pair{-1, -1};
}

void HourListView::mouseReleaseEvent(QMouseEvent* event) {
    // Cleared before any signal goes out, so one press can lead to at most one click.
    const auto pressed = std::exchange(pressed_, {-1, -1});
    // Releasing on another chip or row, or outside the list, cancels the click.
    if (event->button() != Qt::LeftButton || pressed.first < 0 || hit(event->position().toPoint()) != pressed)
        return;
    if (pressed.second >= 0)
        emit chipClicked(pressed.first, pressed.second, event->globalPosition().toPoint());
    else
        emit rowClicked(pressed.first);
}
