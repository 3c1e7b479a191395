/*
 * Works out the calendar's layout, cell styles and day changes as values, without touching a
 * widget. Weekdays are numbered 1 for Monday to 7 for Sunday, as QDate does, and the week start
 * from effectiveWeekStart feeds both the header row and the grid, which keeps the columns aligned.
 */
#include "planner/calendar_grid.h"

namespace planner {

int effectiveWeekStart(std::optional<int> weekStart, bool english) {
    // A stored number outside 1 to 7 counts as no choice.
    if (weekStart && *weekStart >= 1 && *weekStart <= 7)
        return *weekStart;
    return english ? 7 : 6;
}

int weekdayForColumn(int weekStart, int column) {
    // With the week starting on 6, column 2 gives (6 + 2 - 1) % 7 + 1 = 1, Monday.
    return ((weekStart + column - 1) % 7) + 1;
}

std::array<int, 7> weekdayRow(int weekStart) {
    std::array<int, 7> row{};
    for (int c = 0; c < 7; ++c)
        row[static_cast<size_t>(c)] = weekdayForColumn(weekStart, c);
    return row;
}

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    switch (month) {
    case 2:
        return isLeapYear(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

QDate firstOfMonth(const QDate& day) {
    return QDate(day.year(), day.month(), 1);
}
QDate previousMonth(const QDate& month) {
    return firstOfMonth(month).addMonths(-1);
}
QDate nextMonth(const QDate& month) {
    return firstOfMonth(month).addMonths(1);
}

MonthGrid monthGrid(const QDate& month, int weekStart) {
    const QDate first = firstOfMonth(month);
    MonthGrid grid;
    // Adding 7 keeps the remainder from going negative. January 2026 starts on a Thursday (4);
    // with a Saturday start (6) that is (4 - 6 + 7) % 7 = 5 empty cells.
    grid.leadingCells = (first.dayOfWeek() - weekStart + 7) % 7;
    grid.days = daysInMonth(first.year(), first.month());
    return grid;
}

DayCellStyle dayCellStyle(bool selected, bool hasEntries, bool today) {
    // Selection wins over the rest, so today loses its border while it is selected.
    if (selected)
        return {CellBackground::Selected, true, true, false};
    if (hasEntries)
        return {CellBackground::Tinted, true, false, today};
    return {CellBackground::None, today, false, today};
}

std::optional<DayTurn> planDayTurn(const QDateTime& selected, const QDateTime& requested, bool turning) {
    if (turning)
        return std::nullopt;
    // Only dates are compared: another time on the shown day is no turn.
    const QDate from = selected.date();
    const QDate to = requested.date();
    if (from == to || !to.isValid())
        return std::nullopt;
    return DayTurn{to.startOfDay(), firstOfMonth(to), to > from};
}

} // namespace planner
