#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <compare>
#include <optional>
#include <stdexcept>

// Text that should hold an ISO 8601 date-time but does not.
class DateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A date and time of day in the computer's local time, to the microsecond (QDateTime stops at milliseconds,
// and the document keeps microseconds). An invalid date makes an invalid value.
class LocalDateTime {
public:
    LocalDateTime() = default;
    explicit LocalDateTime(QDate date, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
                           int microsecond = 0);
    LocalDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
                  int microsecond = 0)
        : LocalDateTime(QDate(year, month, day), hour, minute, second, millisecond, microsecond) {}

    static LocalDateTime fromEpochMicros(qint64 micros);
    static LocalDateTime fromQDateTime(const QDateTime& dateTime); // converted to local time

    bool isValid() const { return m_date.isValid(); }
    QDate date() const { return m_date; }
    int year() const { return m_date.year(); }
    int month() const { return m_date.month(); }
    int day() const { return m_date.day(); }
    int hour() const { return int(m_micros / 3'600'000'000LL); }
    int minute() const { return int(m_micros / 60'000'000LL % 60); }
    int second() const { return int(m_micros / 1'000'000 % 60); }
    int millisecond() const { return int(m_micros / 1000 % 1000); }
    int microsecond() const { return int(m_micros % 1000); } // below the millisecond, 0..999
    QTime time() const;                                      // to the millisecond

    qint64 toEpochMicros() const;
    qint64 toEpochMillis() const;
    QDateTime toQDateTime() const; // local time, to the millisecond

    LocalDateTime addDays(qint64 days) const;
    LocalDateTime addMicros(qint64 micros) const; // wall-clock arithmetic within the local calendar
    LocalDateTime addSecs(qint64 seconds) const { return addMicros(seconds * 1'000'000); }
    LocalDateTime startOfDay() const { return LocalDateTime(m_date); }

    // 2026-03-05T14:22:10.123456, or 2026-03-05T00:00:00.000 when the microseconds below the millisecond are 0.
    QString toIsoString() const;

    // Accepts YYYY-MM-DD, optionally followed by T or a space and HH, HH:MM, HH:MM:SS or HH:MM:SS.fraction
    // (colons and dashes optional), optionally ending in Z or a ±HH[:MM] offset; a time with a zone is converted
    // to local time. Out-of-range fields (month 13, 25:00, 30 February) do not parse.
    static std::optional<LocalDateTime> tryParseIso(QStringView text);
    // The same, throwing DateFormatError for text that does not parse.
    static LocalDateTime parseIso(QStringView text);

    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
    friend std::strong_ordering operator<=>(const LocalDateTime& a, const LocalDateTime& b) {
        if (auto c = a.m_date.toJulianDay() <=> b.m_date.toJulianDay(); c != 0)
            return c;
        return a.m_micros <=> b.m_micros;
    }

private:
    QDate m_date;
    qint64 m_micros = 0; // since local midnight
};
