#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/local_date_time.h"

namespace planner {

// Weekdays are ISO numbers: 1 = Monday ... 7 = Sunday. Months 1..12.
QString weekdayName(int weekday, bool english);
// The one- or two-letter names of the calendar's weekday row.
QString weekdayShort(int weekday, bool english);
// English short names ("Jan"), Arabic full names ("يناير").
QString monthName(int month, bool english);

// "Friday, Jan 9, 2026" / "الجمعة، 9 يناير 2026".
QString formatFullDate(const QDate& day, bool english);
// The calendar header: "Jan 2026" / "يناير 2026".
QString monthTitle(const QDate& month, bool english);
// The header clock: the full date, "  |  ", then h:mm:ss on a 12-hour dial and AM/PM (ص/م in Arabic).
QString formattedLiveClock(const QDateTime& now, bool english);
QString formattedLiveClock(const LocalDateTime& now, bool english);

} // namespace planner
