/*
 * A month card with a title, two month buttons, weekday titles and a grid of days. The owner hands
 * a model to MiniCalendar::setModel; the card keeps it, and the grid reads that same copy through
 * a pointer when it paints, measures or takes a click. Painting and hit-testing share
 * CalendarGridGeometry, so a click finds the cell that was drawn. Taps and month buttons come out
 * as signals, and the card shows the result only after another setModel.
 */
#include "planner/ui/mini_calendar.h"

#include "core/bilingual.h"
#include "core/ui/line_icons.h"
#include "core/ui/paper_theme.h"
#include "core/ui/row_pieces.h"
#include "core/ui/ui_metrics.h"
#include "planner/calendar_grid.h"
#include "planner/date_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace {
// Used for the card's inner margins and again in the grid's size hint; both must use the same
// value for the hint to match the width the layout gives.
constexpr int kPadding = 8;

QColor cardColor(bool dark) {
    return dark ? palette::darkCard : QColor(Qt::white);
}
} // namespace

// Cells count row by row from the reading start. With width 158 a cell is about 20.86 wide, so
// index 8 is row 1, column 1 at x = 22.86; right-to-left, its left edge becomes 158 - 22.86 -
// 20.86 = 114.29.
QRectF CalendarGridGeometry::cellRect(int index) const {
    const int row = index / 7;
    const int column = index % 7;
    const double x = column * (cellWidth() + gap);
    const double left = rightToLeft ? width - x - cellWidth() : x;
    return QRectF(left, row * rowHeight(), cellWidth(), cellHeight());
}

// Tests the rectangles that are painted, so mirroring needs no separate case; a point in the 2-px
// gap between cells gives -1.
int CalendarGridGeometry::cellAt(const QPointF& point, int cellCount) const {
    for (int i = 0; i < cellCount; ++i)
        if (cellRect(i).contains(point))
            return i;
    return -1;
}

MiniCalendarGrid::MiniCalendarGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calendarGrid"));
    setCursor(Qt::PointingHandCursor);
}

// Keeps the pointer, not a copy: the model must outlive its use here, and whoever changes it must
// ask for a repaint. Null is allowed and leaves the grid empty.
void MiniCalendarGrid::setModel(const MiniCalendarModel* model) {
    model_ = model;
    updateGeometry();
    update();
}

CalendarGridGeometry MiniCalendarGrid::geometryNow() const {
    return {double(width()), model_ && !model_->english};
}

QSize MiniCalendarGrid::sizeHint() const {
    // 174 - 2 * 8 = 158, the width left for the grid between the layout margins.
    const int w = MiniCalendar::cardWidth - 2 * kPadding;
    if (!model_)
        return {w, 0};
    // Direction does not affect height, so false will do. Five rows need 5 * 18.69 - 2 = 91.43,
    // rounded up to 92 so the last row is not cut; six rows need 111.
    const CalendarGridGeometry g{double(w), false};
    return {w, int(std::ceil(g.heightFor(planner::monthGrid(model_->shownMonth, model_->weekStart).rows())))};
}

QPoint MiniCalendarGrid::centreOfDay(int day) const {
    if (!model_)
        return {};
    const planner::MonthGrid grid = planner::monthGrid(model_->shownMonth, model_->weekStart);
    // Days count from 1, so day 1 falls on the index leadingCells.
    return geometryNow().cellRect(grid.leadingCells + day - 1).center().toPoint();
}

void MiniCalendarGrid::paintEvent(QPaintEvent*) {
    if (!model_ || !model_->shownMonth.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const MiniCalendarModel& m = *model_;
    const planner::MonthGrid grid = planner::monthGrid(m.shownMonth, m.weekStart);
    const CalendarGridGeometry g = geometryNow();
    const QFont normal = sizedFont(font(), 9.5);
    const QFont bold = sizedFont(font(), 9.5, QFont::Bold);
    const QColor brown = m.darkPaper ? palette::brown200 : palette::brown;
    // Starts past the blank cells before the first of the month, so every cell drawn here has a
    // day.
    for (int cell = grid.leadingCells; cell < grid.cellCount(); ++cell) {
        const int dayNumber = grid.dayAt(cell);
        const QDate day(m.shownMonth.year(), m.shownMonth.month(), dayNumber);
        // Calling an empty std::function throws, so a model without hasEntries counts as having no
        // entries. The function runs once per day in each repaint and should stay quick.
        const bool entries = m.hasEntries && m.hasEntries(day);
        const planner::DayCellStyle style = planner::dayCellStyle(day == m.selectedDay, entries, day == m.today);
        const QRectF r = g.cellRect(cell);
        p.setPen(Qt::NoPen);
        if (style.background == planner::CellBackground::Selected) {
            p.setBrush(palette::brown600);
            p.drawRoundedRect(r, 4, 4);
        } else if (style.background == planner::CellBackground::Tinted) {
            QColor amber = palette::amber;
            amber.setAlphaF(0.25f);
            p.setBrush(amber);
            p.drawRoundedRect(r, 4, 4);
        }
        // Drawn after the background so it stays visible on a selected or tinted day. The inset of
        // 0.6 is half the 1.2 pen, which keeps the stroke inside the cell.
        if (style.todayBorder) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(brown, 1.2));
            p.drawRoundedRect(r.adjusted(0.6, 0.6, -0.6, -0.6), 4, 4);
        }
        p.setFont(style.bold ? bold : normal);
        // Text is drawn with the pen, which is either off or the border's at this point, so it
        // must be set for each day.
        p.setPen(style.whiteText ? QColor(Qt::white) : m.ink);
        p.drawText(r, Qt::AlignCenter, QString::number(dayNumber));
    }
}

void MiniCalendarGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (!model_ || event->button() != Qt::LeftButton)
        return;
    const planner::MonthGrid grid = planner::monthGrid(model_->shownMonth, model_->weekStart);
    const int cell = geometryNow().cellAt(event->position(), grid.cellCount());
    // A release in a gap gives cell -1 and so day 0, which emits nothing.
    const int day = cell >= 0 ? grid.dayAt(cell) : 0;
    if (day > 0)
        emit dayTapped(QDate(model_->shownMonth.year(), model_->shownMonth.month(), day));
}

MiniCalendar::MiniCalendar(QWidget* parent)
    : QWidget(parent), previous_(new QToolButton(this)), title_(new QLabel(this)), next_(new QToolButton(this)),
      weekdays_(new QWidget(this)), grid_(new MiniCalendarGrid(this)) {
    setObjectName(QStringLiteral("miniCalendar"));
    // The widget is wider than the card: 174 + 2 * 6 = 186, leaving room for the shadow on both
    // sides.
    setFixedWidth(cardWidth + 2 * shadowRoom);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(shadowRoom + kPadding, clipRoom + 6, shadowRoom + kPadding, shadowRoom + kPadding);
    outer->setSpacing(3);

    auto* header = new QHBoxLayout;
    header->setSpacing(0);
    for (QToolButton* b : {previous_, next_}) {
        b->setAutoRaise(true);
        b->setFixedSize(22, 22);
        b->setCursor(Qt::PointingHandCursor);
        b->setFont(sizedFont(font(), 13, QFont::Bold));
    }
    previous_->setObjectName(QStringLiteral("calendarPrevious"));
    next_->setObjectName(QStringLiteral("calendarNext"));
    title_->setObjectName(QStringLiteral("calendarTitle"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setFont(sizedFont(font(), 12, QFont::Bold));
    header->addWidget(previous_);
    header->addWidget(title_, 1);
    header->addWidget(next_);
    outer->addLayout(header);

    auto* row = new QHBoxLayout(weekdays_);
    row->setContentsMargins(0, 0, 0, 0);
    // The grid's own gap and equal stretches keep the titles above their columns.
    row->setSpacing(int(CalendarGridGeometry::gap));
    // The labels are made once and stay; refresh gives them their text and colour.
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(weekdays_);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(sizedFont(font(), 8.5, QFont::Bold));
        row->addWidget(label, 1);
    }
    outer->addWidget(weekdays_);
    outer->addWidget(grid_);

    connect(previous_, &QToolButton::clicked, this, &MiniCalendar::previousMonthRequested);
    connect(next_, &QToolButton::clicked, this, &MiniCalendar::nextMonthRequested);
    connect(grid_, &MiniCalendarGrid::dayTapped, this, &MiniCalendar::dayTapped);
    grid_->setModel(&model_);
}

void MiniCalendar::setModel(MiniCalendarModel model) {
    // Another selected day, today or other marks in the month and look shown: only the grid is drawn again.
    const bool sameCard = cardShown_ && model.shownMonth == model_.shownMonth && model.english == model_.english &&
                          model.weekStart == model_.weekStart && model.ink == model_.ink &&
                          model.darkPaper == model_.darkPaper;
    // Replaced only after the comparison, which needs the old values. hasEntries cannot be
    // compared, but the new one is in place before the grid repaints, so changed marks still show.
    model_ = std::move(model);
    if (sameCard) {
        grid_->update();
        return;
    }
    cardShown_ = true;
    refresh();
}

QString MiniCalendar::monthTitle() const {
    return title_->text();
}

QStringList MiniCalendar::weekdayTitles() const {
    QStringList out;
    // Children come in the order they were created, which is column order; a right-to-left layout
    // moves the labels but does not reorder them.
    for (QLabel* l : weekdays_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        out << l->text();
    return out;
}

QRect MiniCalendar::cardRect() const {
    return QRect(shadowRoom, clipRoom, cardWidth, height() - clipRoom - shadowRoom);
}

void MiniCalendar::refresh() {
    const MiniCalendarModel& m = model_;
    setLayoutDirection(textDirection(m.english));
    // The previous button comes first in reading order; its arrow points to the reading start.
    previous_->setText(pick(m.english, QStringLiteral(">"), QStringLiteral("<")));
    next_->setText(pick(m.english, QStringLiteral("<"), QStringLiteral(">")));
    previous_->setToolTip(pick(m.english, QStringLiteral("الشهر السابق"), QStringLiteral("Previous month")));
    next_->setToolTip(pick(m.english, QStringLiteral("الشهر التالي"), QStringLiteral("Next month")));
    const QColor brown = m.darkPaper ? palette::brown100 : palette::brown;
    const QString buttonStyle = QStringLiteral("QToolButton { color: %1; border: none; border-radius: 11px; }"
                                               "QToolButton:hover { background: rgba(141,110,99,0.18); }")
                                    .arg(brown.name());
    setStyleSheetIfChanged(previous_, buttonStyle);
    setStyleSheetIfChanged(next_, buttonStyle);
    title_->setText(planner::monthTitle(m.shownMonth, m.english));
    setStyleSheetIfChanged(title_, QStringLiteral("color: %1;").arg(m.ink.name()));

    const auto labels = weekdays_->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    const auto row = planner::weekdayRow(m.weekStart);
    // A copy, so the fading to 60 % does not reach the model's ink.
    QColor faded = m.ink;
    faded.setAlphaF(0.6f);
    for (int c = 0; c < 7 && c < labels.size(); ++c) {
        const int weekday = row[size_t(c)];
        labels[c]->setText(planner::weekdayShort(weekday, m.english));
        // Friday, the weekly day off, is red.
        const QColor color = weekday == 5 ? palette::red700 : faded;
        // HexArgb keeps the alpha; the default name() would drop it and the faded titles would
        // appear at full strength.
        setStyleSheetIfChanged(labels[c], QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    }
    grid_->setModel(&model_);
    const QSize hint = grid_->sizeHint();
    // Fixed again on each refresh, because the number of week rows changes with the month.
    grid_->setFixedHeight(hint.height());
    // The card takes its new height (a month of five or six weeks, weekday titles of another script) now and once
    // more after the layouts inside it have settled, not at the next change.
    weekdays_->updateGeometry();
    adjustSize();
    // With this as context, the call is dropped if the calendar is destroyed before the timer
    // fires.
    QTimer::singleShot(0, this, [this] { adjustSize(); });
    update();
}

void MiniCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();
    std::vector<QPainterPath> shadows;
    // Four faint layers, widest first, overlap to grow darker towards the card. The widest reaches
    // 2 px sideways and 3.6 px down, within the 6 px of shadowRoom.
    for (int i = 4; i > 0; --i) {
        shadows.emplace_back();
        shadows.back().addRoundedRect(card.adjusted(-i * 0.5, -i * 0.3, i * 0.5, i * 0.9), 12, 12);
    }
    QPainterPath path;
    // The half-pixel inset puts the 1-px outline on whole pixels instead of blurring it over two.
    path.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    fillInRowPieces(p, QRectF(rect()), [&] {
        for (const QPainterPath& shadow : shadows)
            p.fillPath(shadow, QColor(0, 0, 0, 9));
        p.fillPath(path, cardColor(model_.darkPaper));
    });
    p.setPen(QPen(palette::withAlpha(palette::brown400, 110), 1));
    p.drawPath(path);
    // The paper clip holding the card to the page, over its upper edge near the outer corner.
    const double clipX = model_.english ? card.right() - 34 : card.left() + 16;
    // The clip starts at the widget's top and is 30 high, so 12 px stand above the card and 18 lie
    // over it. It is 16 px from the side edge in both directions: 34 is that distance plus its
    // width of 18.
    paintLineIcon(p, LineIcon::PaperClip, QRectF(clipX, 0, 18, 30), palette::stoneGrey);
}
