#pragma once

#include "core/ui/palette.h"

#include <QColor>
#include <QDate>
#include <QRectF>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// Where the cells of the month grid sit; one function for painting and for hit-testing, mirrored for
// right-to-left (column 0 is at the reading start).
struct CalendarGridGeometry {
    static constexpr double gap = 2;
    static constexpr double aspect = 1.25; // cells a little wider than high
    double width = 0;
    bool rightToLeft = false;

    double cellWidth() const { return (width - 6 * gap) / 7; }
    double cellHeight() const { return cellWidth() / aspect; }
    double rowHeight() const { return cellHeight() + gap; }
    QRectF cellRect(int index) const;
    // The cell index under a point, or -1.
    int cellAt(const QPointF& point, int cellCount) const;
    double heightFor(int rows) const { return rows > 0 ? rows * rowHeight() - gap : 0; }
};

// What the calendar shows; plain values so the card can be drawn without the screen.
struct MiniCalendarModel {
    QDate shownMonth;  // first day of the month shown
    QDate selectedDay; // the day on the planner pages
    QDate today;
    bool english = false;
    int weekStart = 6; // effective first weekday, 1..7
    std::function<bool(const QDate&)> hasEntries;
    QColor ink{palette::paperInk};
    bool darkPaper = false;
};

class MiniCalendarGrid;

// The month calendar card, 174 wide, pinned to the schedule page. A paper clip is drawn over its upper edge.
class MiniCalendar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 174;
    static constexpr int clipRoom = 12; // space above the card for the paper clip
    static constexpr int shadowRoom = 6;

    explicit MiniCalendar(QWidget* parent = nullptr);
    void setModel(MiniCalendarModel model);
    const MiniCalendarModel& model() const { return model_; }

    QString monthTitle() const;
    QStringList weekdayTitles() const; // in reading order
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    MiniCalendarGrid* grid() const { return grid_; }
    // The card's rectangle inside this widget (without clip and shadow room).
    QRect cardRect() const;

signals:
    void previousMonthRequested();
    void nextMonthRequested();
    void dayTapped(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    MiniCalendarModel model_;
    QToolButton* previous_;
    QLabel* title_;
    QToolButton* next_;
    QWidget* weekdays_;
    MiniCalendarGrid* grid_;
    bool cardShown_ = false; // refresh() has run: the card shows model_'s month and look
};

// The day cells of the card.
class MiniCalendarGrid final : public QWidget {
    Q_OBJECT
public:
    explicit MiniCalendarGrid(QWidget* parent = nullptr);
    void setModel(const MiniCalendarModel* model);
    CalendarGridGeometry geometryNow() const;
    // The centre of a day's cell in this widget, for tests and for keyboard focus.
    QPoint centreOfDay(int day) const;

signals:
    void dayTapped(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

public:
    QSize sizeHint() const override;

private:
    const MiniCalendarModel* model_ = nullptr;
};
