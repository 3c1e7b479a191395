#pragma once

#include <QDate>
#include <QDateTime>

#include <array>
#include <optional>

namespace planner {

// The first weekday of the calendar: the chosen one, else Sunday (7) in English and Saturday (6) in Arabic.
int effectiveWeekStart(std::optional<int> weekStart, bool english);

// The weekday shown in column c (0..6, counted in reading order) for a week starting on weekStart.
int weekdayForColumn(int weekStart, int column);
std::array<int, 7> weekdayRow(int weekStart);

bool isLeapYear(int year);
int daysInMonth(int year, int month);

// First day of the month before / after the month of the given date (rolling over the year).
QDate previousMonth(const QDate& month);
QDate nextMonth(const QDate& month);
QDate firstOfMonth(const QDate& day);

// The month grid: empty cells before the 1st, then one cell per day, no trailing cells.
struct MonthGrid {
    int leadingCells = 0;
    int days = 0;
    int cellCount() const { return leadingCells + days; }
    int rows() const { return (cellCount() + 6) / 7; }
    // The day shown in cell index i (reading order), or 0 for an empty cell.
    int dayAt(int cell) const { return cell >= leadingCells && cell < cellCount() ? cell - leadingCells + 1 : 0; }
};
MonthGrid monthGrid(const QDate& month, int weekStart);

// How a day cell looks; the first matching condition decides the background.
enum class CellBackground { None, Selected, Tinted };
struct DayCellStyle {
    CellBackground background = CellBackground::None;
    bool bold = false;
    bool whiteText = false; // on the selected day's brown
    bool todayBorder = false;
    friend bool operator==(const DayCellStyle&, const DayCellStyle&) = default;
};
DayCellStyle dayCellStyle(bool selected, bool hasEntries, bool today);

// What a day navigation does. Empty when the request is dropped (a turn runs, or it is the shown day).
struct DayTurn {
    QDateTime newDay; // 00:00 of the requested day
    QDate shownMonth; // first day of its month
    bool forward = true;
};
std::optional<DayTurn> planDayTurn(const QDateTime& selected, const QDateTime& requested, bool turning);

} // namespace planner
