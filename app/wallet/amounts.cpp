#include "wallet/amounts.h"

#include "core/clock.h"
#include "core/notebook_pieces.h"
#include "core/records.h"

#include <QRegularExpression>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace wallet {
namespace {

// strtod under the "C" locale: the process locale (set by Qt at start) must not change what "." means.
double strtodC(const char* text) {
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    return strtod_l(text, nullptr, cLocale);
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Optional sign, digits with at most one ".", at least one digit, optional exponent "e"/"E" [sign] digits.
bool isDecimalNumber(const QByteArray& s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        ++i;
    int digits = 0;
    bool point = false;
    for (; i < n; ++i) {
        if (isAsciiDigit(s[i]))
            ++digits;
        else if (s[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            ++i;
        const qsizetype expStart = i;
        while (i < n && isAsciiDigit(s[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    return i == n;
}

} // namespace

std::optional<double> parseAmount(const QString& text) {
    QString s = text.trimmed();
    QString normal;
    normal.reserve(s.size());
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u >= 0x0660 && u <= 0x0669)
            normal.append(QChar(u'0' + (u - 0x0660)));
        else if (u >= 0x06F0 && u <= 0x06F9)
            normal.append(QChar(u'0' + (u - 0x06F0)));
        else if (u == 0x066B)
            normal.append(u'.');
        else if (u == 0x066C || u == u',' || u == u' ')
            continue;
        else
            normal.append(ch);
    }
    // White space left at the ends once the separators are gone is still allowed around the number.
    const QString trimmed = normal.trimmed();
    for (const QChar ch : trimmed)
        if (ch.unicode() > 0x7F)
            return std::nullopt;
    const QByteArray ascii = trimmed.toLatin1();
    if (!isDecimalNumber(ascii))
        return std::nullopt;
    const double value = strtodC(ascii.constData());
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

double roundToCents(double amount) {
    return std::round(amount * 100.0) / 100.0; // std::round takes halves away from zero
}

QString amountText(double amount) {
    if (!std::isfinite(amount))
        return QString::number(amount);
    // A two-decimal halfway value k + 0.005 is exact in binary only when the amount is a multiple of 1/8; those
    // ties are rounded away from zero here, everything else is rounded by printf from the exact binary value.
    const double eighths = amount * 8.0;
    if (std::fabs(amount) < 0x1p50 && std::floor(eighths) == eighths) {
        const auto j = static_cast<std::int64_t>(std::fabs(eighths));
        if (j % 2 == 1) {
            const std::int64_t cents = (j * 25 + 1) / 2; // |amount| * 100 = 12.5 * j, rounded up
            return QStringLiteral("%1%2.%3")
                .arg(amount < 0 ? QStringLiteral("-") : QString())
                .arg(cents / 100)
                .arg(cents % 100, 2, 10, QLatin1Char('0'));
        }
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", amount);
    QString out = QString::fromLatin1(buffer);
    if (amount == 0.0 && std::signbit(amount))
        out.remove(0, 1); // -0.0 is not a negative amount
    return out;
}

QString money(double amount, const QString& symbol) {
    return amountText(amount) + u' ' + symbol;
}

QString signedMoney(double amount, const QString& symbol, bool isExpense) {
    return (isExpense ? QStringLiteral("-") : QStringLiteral("+")) + money(amount, symbol);
}

QString transferMoney(double amount, const QString& symbol, double received, const QString& toSymbol) {
    return money(amount, symbol) + QStringLiteral(" → ") + money(received, toSymbol);
}

QString rateText(double rate) {
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.4f", rate);
    return QString::fromLatin1(buffer);
}

QString fmtDate(const QDate& date) {
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString fmtDate(const QDateTime& dateTime) {
    return fmtDate(dateTime.toLocalTime().date());
}

QString todayStamp(const QDateTime& now) {
    return fmtDate(now);
}

QString todayStamp() {
    return fmtDate(Clock::now().date());
}

std::optional<QDate> parseTxDate(const QString& text) {
    // d/m/yyyy: one or two ASCII digits, one or two, exactly four; read by hand, as reports read every date.
    const QStringView s = QStringView(text).trimmed();
    int parts[3] = {};
    int widths[3] = {};
    int at = 0;
    for (const QChar c : s) {
        if (c == QLatin1Char('/')) {
            if (at == 2 || widths[at] == 0)
                return std::nullopt;
            ++at;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || ++widths[at] > 4)
            return std::nullopt;
        parts[at] = parts[at] * 10 + (c.unicode() - '0');
    }
    if (at != 2 || widths[0] > 2 || widths[1] > 2 || widths[2] != 4)
        return std::nullopt;
    const int day = parts[0];
    const int month = parts[1];
    const int year = parts[2];
    // Start from the first of January and add the months and days, so out-of-range parts carry over.
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> bookingDay(const WalletTransaction& tx) {
    // The kept text shares its buffer with date until date is given a new text, so the check reads no text.
    if (!tx.readDate || !notebook::sameText(tx.readDate->from, tx.date))
        tx.readDate = WalletTransaction::ReadDate{tx.date, parseTxDate(tx.date)};
    return tx.readDate->day;
}

} // namespace wallet
