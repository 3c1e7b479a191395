/*
 * Keeps a local wall-clock time as a date plus microseconds since midnight, and converts it to and
 * from epoch counts, QDateTime and ISO text. The arithmetic keeps the microseconds within one day
 * by carrying into the date. Qt's types end at the millisecond, so the conversions that keep
 * microseconds add the last three digits back afterwards. No UTC offset is stored, so the two
 * passes through an hour repeated by a clock change give equal values.
 */
#include "core/local_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {
constexpr qint64 kMicrosPerDay = 86'400'000'000LL;

// Division rounded down, where C++ rounds towards zero: floorDiv(-1, 1000) is -1, not 0, which
// leaves a remainder of 999. Times before 1970 and steps back past midnight need this.
qint64 floorDiv(qint64 a, qint64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

QString padded(qint64 value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Years past four digits get a sign and six digits: 12345 gives +012345, while -5 gives -0005.
QString yearText(int year) {
    if (year >= 0 && year <= 9999)
        return padded(year, 4);
    if (year < 0 && year >= -9999)
        return QLatin1Char('-') + padded(-qint64(year), 4);
    return (year < 0 ? QLatin1Char('-') : QLatin1Char('+')) + padded(qAbs(qint64(year)), 6);
}
} // namespace

LocalDateTime::LocalDateTime(QDate date, int hour, int minute, int second, int millisecond, int microsecond)
    : m_date(date) {
    // Widened to qint64 before multiplying, since a day's microseconds overflow an int.
    const qint64 micros =
        ((qint64(hour) * 60 + minute) * 60 + second) * 1'000'000LL + qint64(millisecond) * 1000 + microsecond;
    if (m_date.isValid()) {
        // Values past their range carry into the next unit, like a calendar would.
        m_date = m_date.addDays(floorDiv(micros, kMicrosPerDay));
        // Minute -1 of hour 0 is -60,000,000: the date goes back one day and 86,340,000,000 is
        // left, which is 23:59.
        m_micros = micros - floorDiv(micros, kMicrosPerDay) * kMicrosPerDay;
    }
}

LocalDateTime LocalDateTime::fromEpochMicros(qint64 micros) {
    const qint64 ms = floorDiv(micros, 1000);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    LocalDateTime out = fromQDateTime(local);
    // Adds 0 to 999, so the millisecond stays as it was: for -1, ms is -1 and 999 is added.
    out.m_micros += micros - ms * 1000;
    return out;
}

LocalDateTime LocalDateTime::fromQDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return {};
    const QDateTime local = dateTime.toLocalTime();
    const QTime t = local.time();
    return LocalDateTime(local.date(), t.hour(), t.minute(), t.second(), t.msec());
}

QTime LocalDateTime::time() const {
    return QTime(hour(), minute(), second(), millisecond());
}

QDateTime LocalDateTime::toQDateTime() const {
    if (!isValid())
        return {};
    return QDateTime(m_date, time(), Qt::LocalTime);
}

qint64 LocalDateTime::toEpochMicros() const {
    return toQDateTime().toMSecsSinceEpoch() * 1000 + microsecond();
}

qint64 LocalDateTime::toEpochMillis() const {
    return toQDateTime().toMSecsSinceEpoch();
}

LocalDateTime LocalDateTime::addDays(qint64 days) const {
    LocalDateTime out = *this;
    out.m_date = m_date.addDays(days);
    return out;
}

LocalDateTime LocalDateTime::addMicros(qint64 micros) const {
    if (!isValid())
        return *this;
    const qint64 total = m_micros + micros;
    LocalDateTime out;
    out.m_date = m_date.addDays(floorDiv(total, kMicrosPerDay));
    out.m_micros = total - floorDiv(total, kMicrosPerDay) * kMicrosPerDay;
    return out;
}

QString LocalDateTime::toIsoString() const {
    QString out = yearText(year()) + QLatin1Char('-') + padded(month(), 2) + QLatin1Char('-') + padded(day(), 2) +
                  QLatin1Char('T') + padded(hour(), 2) + QLatin1Char(':') + padded(minute(), 2) + QLatin1Char(':') +
                  padded(second(), 2) + QLatin1Char('.') + padded(millisecond(), 3);
    // Padded to three digits, so that 10 ms and 7 microseconds give .010007.
    if (microsecond() != 0)
        out += padded(microsecond(), 3);
    return out;
}

std::optional<LocalDateTime> LocalDateTime::tryParseIso(QStringView text) {
    // Groups 1 to 7 are the date, time and fraction, 8 the whole zone, 9 to 11 its sign, hours and
    // minutes. The year takes up to six digits but gives back what month and day need: 20260305
    // ends as 2026, 03, 05.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto number = [&](int group) { return m.capturedView(group).isEmpty() ? 0 : m.capturedView(group).toInt(); };
    const int year = m.capturedView(1).toInt();
    const int month = number(2), day = number(3), hour = number(4), minute = number(5), second = number(6);
    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    // The fraction is read to the microsecond; further digits are dropped.
    QString fraction = m.captured(7).left(6);
    // Filled up on the right, as .5 means 500000 microseconds, not 5.
    const int micros = fraction.isEmpty() ? 0 : fraction.leftJustified(6, QLatin1Char('0')).toInt();
    LocalDateTime wall(date, hour, minute, second, micros / 1000, micros % 1000);
    if (m.capturedView(8).isEmpty())
        return wall;

    // Z leaves group 9 empty and keeps the offset at 0; -05:30 gives -19800.
    int offsetSeconds = 0;
    if (!m.capturedView(9).isEmpty()) {
        const int oh = number(10), om = number(11);
        if (oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = (oh * 60 + om) * 60 * (m.capturedView(9) == u"-" ? -1 : 1);
    }
    const QDateTime zoned(date, QTime(hour, minute, second, micros / 1000), QTimeZone(offsetSeconds));
    LocalDateTime local = fromQDateTime(zoned);
    // QTime took only the milliseconds, so the rest is added after the conversion.
    local.m_micros += micros % 1000;
    return local;
}

LocalDateTime LocalDateTime::parseIso(QStringView text) {
    if (auto parsed = tryParseIso(text))
        return *parsed;
    throw DateFormatError("Invalid date format: " + text.toString().toStdString());
}
