/*
 * Converts between hours of the day and the 12-hour labels that name the schedule's rows. The
 * labels double as stored values compared as text, so slotForHour is the single source for the
 * list that isHourSlot checks against.
 */
#include "planner/hour_slots.h"

#include <QRegularExpression>

namespace planner {

namespace {

int dialHour(int hour) {
    const int h = hour % 12;
    return h == 0 ? 12 : h;
}

QString meridiem(int hour) {
    return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
}

} // namespace

QString slotForHour(int hour) {
    // The hour is padded here but not in timeLabel: 9 gives "09:00 AM", so the two texts are not
    // interchangeable.
    return QStringLiteral("%1:00 %2").arg(dialHour(hour), 2, 10, QLatin1Char('0')).arg(meridiem(hour));
}

int hourOfSlot(const QString& text) {
    // ASCII digits only: a label with other digits is not one of ours and falls back like any other text.
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{1,2}):[0-9]{2}\\s*(AM|PM)$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return 9;
    // The remainder turns 12 into 0 before PM adds 12: "12:00 AM" gives 0, "12:00 PM" gives 12 and
    // "03:00 PM" gives 15. The label's minutes are ignored.
    const int hour = match.captured(1).toInt() % 12;
    return match.captured(2) == QLatin1String("PM") ? hour + 12 : hour;
}

QString timeLabel(int hour, int minute) {
    return QStringLiteral("%1:%2 %3").arg(dialHour(hour)).arg(minute, 2, 10, QLatin1Char('0')).arg(meridiem(hour));
}

const QStringList& hourSlots() {
    static const QStringList labels = [] {
        QStringList list;
        for (int hour = 0; hour < 24; ++hour)
            list << slotForHour(hour);
        return list;
    }();
    return labels;
}

// Stricter than hourOfSlot, which reads "9:00 AM" as 9 although no row has that label.
bool isHourSlot(const QString& text) {
    return hourSlots().contains(text);
}

} // namespace planner
