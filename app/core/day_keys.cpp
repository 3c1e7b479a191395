/*
 * Turns days into text keys and back: the dateKey overloads all end in the QDate one, and
 * keyToDate is tryKeyToDate with an empty result turned into an exception.
 */
#include "core/day_keys.h"

#include "core/clock.h"

#include <QStringList>

#include <stdexcept>

QString dateKey(const QDate& day) {
    // An invalid date has year, month and day 0 and gives "0-0-0", which tryKeyToDate refuses.
    return QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day());
}

QString dateKey(const QDateTime& moment) {
    return dateKey(moment.date());
}
QString dateKey(const LocalDateTime& moment) {
    return dateKey(moment.date());
}

std::optional<QDate> tryKeyToDate(const QString& key) {
    const QStringList parts = key.split(QLatin1Char('-'));
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString& part = parts[i];
        // Digits only: toInt would also accept signs and surrounding spaces.
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        for (QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        // Nine digits at most, so even 999999999 fits an int.
        numbers[i] = part.toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Leading zeros pass: "2026-01-09" gives the same day as "2026-1-9", so dateKey of the result
    // can differ from the key read.
    const QDate day(numbers[0], numbers[1], numbers[2]);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QDate keyToDate(const QString& key) {
    if (auto day = tryKeyToDate(key))
        return *day;
    throw std::invalid_argument("not a day key: " + key.toStdString());
}

QString todayKey() {
    return dateKey(Clock::now().date());
}
