/*
 * Turns dates and clock readings into Arabic or English text from fixed name tables, independent
 * of the system locale. The full date is built from the weekday and month names, and the live
 * clock puts the time after that same full date. Both clock overloads end in the LocalDateTime
 * one, so their format cannot drift apart.
 */
#include "planner/date_text.h"

#include "core/bilingual.h"

#include <array>

namespace planner {
namespace {

struct WeekdayNames {
    const char* english;
    const char* arabic;
    const char* englishShort;
    const char* arabicShort;
};

// The order is the lookup: index 0 must be Monday, because weekdayRow subtracts 1 from the ISO
// number.
constexpr std::array<WeekdayNames, 7> kWeekdays{{
    {"Monday", "الإثنين", "Mo", "ن"},
    {"Tuesday", "الثلاثاء", "Tu", "ث"},
    {"Wednesday", "الأربعاء", "We", "ر"},
    {"Thursday", "الخميس", "Th", "خ"},
    {"Friday", "الجمعة", "Fr", "ج"},
    {"Saturday", "السبت", "Sa", "س"},
    {"Sunday", "الأحد", "Su", "ح"},
}};

constexpr std::array<std::pair<const char*, const char*>, 12> kMonths{{
    {"Jan", "يناير"},
    {"Feb", "فبراير"},
    {"Mar", "مارس"},
    {"Apr", "أبريل"},
    {"May", "مايو"},
    {"Jun", "يونيو"},
    {"Jul", "يوليو"},
    {"Aug", "أغسطس"},
    {"Sep", "سبتمبر"},
    {"Oct", "أكتوبر"},
    {"Nov", "نوفمبر"},
    {"Dec", "ديسمبر"},
}};

// The wrap keeps nearby out-of-range numbers inside the table: 7 gives index 6, Sunday, and so
// does 0, which QDate returns as the weekday of an invalid date.
const WeekdayNames& weekdayRow(int weekday) {
    return kWeekdays[static_cast<size_t>((weekday - 1 + 7) % 7)];
}

} // namespace

QString weekdayName(int weekday, bool english) {
    const auto& row = weekdayRow(weekday);
    // pick takes the Arabic text before the English one, the reverse of the tables' column order.
    return pick(english, QString::fromUtf8(row.arabic), QString::fromUtf8(row.english));
}

QString weekdayShort(int weekday, bool english) {
    const auto& row = weekdayRow(weekday);
    return pick(english, QString::fromUtf8(row.arabicShort), QString::fromUtf8(row.englishShort));
}

QString monthName(int month, bool english) {
    // Wraps like the weekdays: 1 gives index 0, 0 gives 11 (December) and 13 gives 0 (January).
    const auto& row = kMonths[static_cast<size_t>((month - 1 + 12) % 12)];
    return pick(english, QString::fromUtf8(row.second), QString::fromUtf8(row.first));
}

QString formatFullDate(const QDate& day, bool english) {
    const QString weekday = weekdayName(day.dayOfWeek(), english);
    const QString month = monthName(day.month(), english);
    if (english)
        return QStringLiteral("%1, %2 %3, %4").arg(weekday, month).arg(day.day()).arg(day.year());
    // The Arabic form puts the day before the month and uses the Arabic comma.
    return QStringLiteral("%1، %2 %3 %4").arg(weekday).arg(day.day()).arg(month).arg(day.year());
}

QString monthTitle(const QDate& month, bool english) {
    return QStringLiteral("%1 %2").arg(monthName(month.month(), english)).arg(month.year());
}

QString formattedLiveClock(const QDateTime& now, bool english) {
    return formattedLiveClock(LocalDateTime::fromQDateTime(now), english);
}

QString formattedLiveClock(const LocalDateTime& now, bool english) {
    const QTime time = now.time();
    const int hour = time.hour();
    // A 12-hour dial has no 0: hours 0 and 12 both show 12, and 13 shows 1.
    const int dial = hour % 12 == 0 ? 12 : hour % 12;
    const bool morning = hour < 12;
    const QString suffix = morning ? pick(english, QStringLiteral("ص"), QStringLiteral("AM"))
                                   : pick(english, QStringLiteral("م"), QStringLiteral("PM"));
    // Minutes and seconds are padded to two digits but the hour is not, so five minutes and nine
    // seconds past midnight ends in "12:05:09 AM".
    return QStringLiteral("%1  |  %2:%3:%4 %5")
        .arg(formatFullDate(now.date(), english))
        .arg(dial)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(suffix);
}

} // namespace planner
