#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/local_date_time.h"

#include <optional>

namespace planner {

// A day key names a calendar day in the document: "year-month-day" without leading zeros (2026-1-9).
// It is made only here; a text that names the same day differently (2026-01-09) is a different key.
QString dateKey(const QDate& day);
QString dateKey(const QDateTime& moment);
QString dateKey(const LocalDateTime& moment);

// The day a key names. Throws std::invalid_argument when the key is not three integers joined by "-"
// or names no real day (a hand-edited document can hold such keys).
QDate keyToDate(const QString& key);
// The same without throwing, for code that skips keys it cannot read.
std::optional<QDate> tryKeyToDate(const QString& key);

// The key of today, read from the app's clock at the moment of the call.
QString todayKey();
// The key of the day of a clock reading.
inline QString todayKey(const QDateTime& now) {
    return dateKey(now);
}
inline QString todayKey(const LocalDateTime& now) {
    return dateKey(now.date());
}

// The date part of a local date-time at 00:00.
QDateTime startOfDay(const QDateTime& moment);

} // namespace planner
