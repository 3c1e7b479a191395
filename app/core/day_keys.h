#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/local_date_time.h"

#include <optional>

// A day key names a calendar day in the document (the planner's day maps, the days of the wallet's payment
// reminders): "year-month-day" without leading zeros (2026-1-9). It is made only here; a text that names the same day
// differently (2026-01-09) is a different key.
QString dateKey(const QDate& day);
QString dateKey(const QDateTime& moment);
QString dateKey(const LocalDateTime& moment);

// The day a key names. Throws std::invalid_argument when the key is not three integers joined by "-"
// or names no real day (a hand-edited document can hold such keys).
QDate keyToDate(const QString& key);
// The same without throwing, for code that skips keys it cannot read.
std::optional<QDate> tryKeyToDate(const QString& key);

// The key of the real current date (not of the page shown), read from the app's clock at the moment of the call.
QString todayKey();
