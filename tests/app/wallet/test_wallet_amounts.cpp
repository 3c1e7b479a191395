// Amount entry, money text and transaction dates.

#include "core/records.h"
#include "wallet/amounts.h"

#include <QtTest>

#include <cmath>
#include <limits>

using wallet::amountText;
using wallet::parseAmount;

// Checks how the wallet turns typed text into amounts and dates, and how it writes amounts, rates
// and dates back as text. Most cases are table rows: a flag, or an invalid QDate, marks input that
// must be refused, and the expected value is then not compared. Amounts may use Arabic digits and
// separators, while dates take western digits only. The last test keeps one transaction through
// several edits, since it is about a day that is remembered between calls.
class WalletAmountsTest : public QObject {
    Q_OBJECT

private slots:
    void parseAmount_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");

        // This row uses the digits from U+0660 and the next one those from U+06F0. They are
        // separate ranges, so both have to be mapped to 0-9.
        QTest::newRow("arabic-indic") << QStringLiteral("٥٠") << true << 50.0;
        QTest::newRow("eastern arabic-indic") << QStringLiteral("۵۰") << true << 50.0;
        QTest::newRow("spaces around") << QStringLiteral("  50 \t") << true << 50.0;
        // U+066B is the decimal sign and becomes a point; U+066C, two rows down, is grouping and
        // is dropped.
        QTest::newRow("arabic decimal") << QStringLiteral("١٢٫٥") << true << 12.5;
        QTest::newRow("western grouping") << QStringLiteral("1,250.75") << true << 1250.75;
        QTest::newRow("arabic grouping") << QStringLiteral("١٬٢٥٠٫٧٥") << true << 1250.75;
        QTest::newRow("ascii space inside") << QStringLiteral("1 000") << true << 1000.0;
        // Only the plain space is dropped inside a number. A no-break space between digits stays
        // and makes the text invalid.
        QTest::newRow("no-break space inside") << QStringLiteral("1\u00A0000") << false << 0.0;
        // A comma is removed and never read as a decimal point, so "1,5" turns into "15".
        QTest::newRow("comma is grouping") << QStringLiteral("1,5") << true << 15.0;
        // The Arabic comma U+060C is neither grouping nor decimal sign, so it is refused instead
        // of guessed at.
        QTest::newRow("arabic comma") << QStringLiteral("1،5") << false << 0.0;
        QTest::newRow("two points") << QStringLiteral("1.2.3") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
        QTest::newRow("blank") << QStringLiteral("   ") << false << 0.0;
        QTest::newRow("negative") << QStringLiteral("-20") << true << -20.0;
        QTest::newRow("plus sign") << QStringLiteral("+7") << true << 7.0;
        QTest::newRow("exponent") << QStringLiteral("2e3") << true << 2000.0;
        QTest::newRow("signed exponent") << QStringLiteral("25E-1") << true << 2.5;
        QTest::newRow("trailing point") << QStringLiteral("5.") << true << 5.0;
        QTest::newRow("leading point") << QStringLiteral(".5") << true << 0.5;
        QTest::newRow("lone point") << QStringLiteral(".") << false << 0.0;
        QTest::newRow("exponent without digits") << QStringLiteral("2e") << false << 0.0;
        QTest::newRow("nan") << QStringLiteral("NaN") << false << 0.0;
        QTest::newRow("infinity") << QStringLiteral("Infinity") << false << 0.0;
        QTest::newRow("inf") << QStringLiteral("inf") << false << 0.0;
        // Too large for a double is an error, since the result would be infinite. Too small, in
        // the next row, is accepted as 0.
        QTest::newRow("overflow") << QStringLiteral("1e999") << false << 0.0;
        QTest::newRow("underflow is zero") << QStringLiteral("1e-999") << true << 0.0;
        QTest::newRow("hex") << QStringLiteral("0x10") << false << 0.0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
        QTest::newRow("currency sign") << QStringLiteral("$5") << false << 0.0;
        // A digit by Unicode, but outside the accepted ranges; a general digit test would let it
        // through.
        QTest::newRow("fullwidth digit") << QStringLiteral("５") << false << 0.0;
        // Dropping the comma leaves "5" followed by a no-break space. That is valid only if the
        // ends are trimmed after the separators are removed, so the order of these steps matters.
        QTest::newRow("separator leaves space at end") << QStringLiteral("5\u00A0,") << true << 5.0;
    }

    void parseAmount() {
        QFETCH(QString, input);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const auto value = wallet::parseAmount(input);
        QCOMPARE(value.has_value(), valid);
        if (valid)
            QCOMPARE(*value, expected);
    }

    void parseAmountIgnoresProcessLocale() {
        // A German locale writes "," as the decimal point; reading must not follow it.
        const char* old = std::setlocale(LC_NUMERIC, nullptr);
        // A later setlocale call may overwrite the text behind the returned pointer, so the name
        // is copied first.
        const QByteArray saved = old ? QByteArray(old) : QByteArray("C");
        // A null result means the locale was not changed, so the skip has nothing to restore.
        if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr)
            QSKIP("de_DE locale not installed");
        // A reader that followed the German locale would stop at the point and give 12.
        const auto value = wallet::parseAmount(QStringLiteral("12.5"));
        // Restored before the checks, because a failing check returns at once and would leave the
        // German locale on for the tests that follow.
        std::setlocale(LC_NUMERIC, saved.constData());
        QVERIFY(value.has_value());
        QCOMPARE(*value, 12.5);
    }

    void amountText_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");

        // The stored binary value decides, not the decimal digits as written: 12.345 is held
        // slightly above the midpoint and goes up, 2.675 slightly below and goes down.
        QTest::newRow("just above midpoint") << 12.345 << QStringLiteral("12.35");
        QTest::newRow("just below midpoint") << 2.675 << QStringLiteral("2.67");
        QTest::newRow("binary 1.005 is below") << 1.005 << QStringLiteral("1.00");
        // 0.125 is exact in binary, so this is a true tie. It goes away from zero; rounding to the
        // even digit would give 0.12.
        QTest::newRow("exact half away from zero") << 0.125 << QStringLiteral("0.13");
        QTest::newRow("negative exact half") << -0.125 << QStringLiteral("-0.13");
        QTest::newRow("exact half 0.375") << 0.375 << QStringLiteral("0.38");
        // Another exact tie, where rounding to even would give .62.
        QTest::newRow("exact half large") << 1000000.625 << QStringLiteral("1000000.63");
        QTest::newRow("no grouping") << 1234567.8 << QStringLiteral("1234567.80");
        // The sign survives when a small negative amount rounds to zero, but a negative zero
        // itself is written without one, as the next row shows.
        QTest::newRow("negative rounds to zero") << -0.001 << QStringLiteral("-0.00");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0.00");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0.00");
        QTest::newRow("integer") << 50.0 << QStringLiteral("50.00");
        QTest::newRow("quarter") << 0.25 << QStringLiteral("0.25");
        QTest::newRow("negative") << -15.0 << QStringLiteral("-15.00");
        // Far above the range of a 64-bit integer, so the text can't be made by counting cents in
        // one.
        QTest::newRow("huge") << 1e20 << QStringLiteral("100000000000000000000.00");
    }

    void amountText() {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(wallet::amountText(amount), text);
    }

    void moneyForms() {
        QCOMPARE(wallet::money(1250.5, QStringLiteral("₪")), QStringLiteral("1250.50 ₪"));
        // The sign comes from the flag, not from the amount: 20 is passed both times.
        QCOMPARE(wallet::signedMoney(20, QStringLiteral("$"), true), QStringLiteral("-20.00 $"));
        QCOMPARE(wallet::signedMoney(20, QStringLiteral("$"), false), QStringLiteral("+20.00 $"));
        QCOMPARE(wallet::transferMoney(100, QStringLiteral("$"), 92, QStringLiteral("€")),
                 QStringLiteral("100.00 $ → 92.00 €"));
        QCOMPARE(wallet::rateText(0.92), QStringLiteral("0.9200"));
        // Rates carry four decimals: 3.55 / 0.92 = 3.85869..., written as 3.8587.
        QCOMPARE(wallet::rateText(3.55 / 0.92), QStringLiteral("3.8587"));
    }

    void dates() {
        // Day, month, year without leading zeros; the time of day has no influence, even a minute
        // before midnight.
        QCOMPARE(wallet::todayStamp(QDateTime(QDate(2026, 1, 9), QTime(23, 59))), QStringLiteral("9/1/2026"));
        QCOMPARE(wallet::todayStamp(QDateTime(QDate(2025, 12, 25), QTime(0, 0))), QStringLiteral("25/12/2025"));
        QCOMPARE(wallet::fmtDate(QDate(987, 3, 5)), QStringLiteral("5/3/987"));
    }

    void parseTxDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected"); // invalid = none

        QTest::newRow("plain") << QStringLiteral("25/12/2025") << QDate(2025, 12, 25);
        QTest::newRow("leading zeros") << QStringLiteral("05/03/2025") << QDate(2025, 3, 5);
        QTest::newRow("trimmed") << QStringLiteral(" 9/1/2026 ") << QDate(2026, 1, 9);
        QTest::newRow("iso form") << QStringLiteral("2025-12-25") << QDate();
        // The year needs four digits, so a short one is refused rather than placed in a century.
        QTest::newRow("two-digit year") << QStringLiteral("25/12/25") << QDate();
        QTest::newRow("arabic digits") << QStringLiteral("٢٥/١٢/٢٠٢٥") << QDate();
        QTest::newRow("three-digit day") << QStringLiteral("125/1/2025") << QDate();
        // Numbers past the end roll over instead of failing. February 2025 has 28 days, so day 31
        // is three days into March; in the leap year 2024 it is two.
        QTest::newRow("31 february") << QStringLiteral("31/2/2025") << QDate(2025, 3, 3);
        QTest::newRow("31 february leap") << QStringLiteral("31/2/2024") << QDate(2024, 3, 2);
        QTest::newRow("month 13") << QStringLiteral("1/13/2025") << QDate(2026, 1, 1);
        // Zero rolls backwards: day 0 is the last day of the month before, and month 0 is December
        // of the year before.
        QTest::newRow("day 0") << QStringLiteral("0/3/2025") << QDate(2025, 2, 28);
        QTest::newRow("month 0") << QStringLiteral("5/0/2025") << QDate(2024, 12, 5);
        // Month 99 is 8 years and 3 months, so March 2033. Of the 99 days, March takes 31, April
        // 30 and May 31, which leaves 7 June.
        QTest::newRow("99/99") << QStringLiteral("99/99/2025") << QDate(2033, 6, 7);
    }

    void parseTxDate() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const auto date = wallet::parseTxDate(text);
        // An invalid expected date stands for "no result", so both sides are compared as yes or no
        // before the date is read.
        QCOMPARE(date.has_value(), expected.isValid());
        if (date)
            QCOMPARE(*date, expected);
    }

    // The booking day is read once per date text: a new text, given or edited in place, is read again.
    void bookingDayFollowsTheDateText() {
        WalletTransaction tx("Bank", 5.0, "1/2/2026", true, "$", "Food", "Expense");
        QCOMPARE(wallet::bookingDay(tx), std::optional(QDate(2026, 2, 1)));
        // The same text again: the remembered day must equal the one just read.
        QCOMPARE(wallet::bookingDay(tx), std::optional(QDate(2026, 2, 1)));
        tx.date = QStringLiteral("3/4/2026");
        QCOMPARE(wallet::bookingDay(tx), std::optional(QDate(2026, 4, 3)));
        // Changes one character inside the same string, with the length unchanged. The remembered
        // day has to be matched against the content, or 3 April would come back.
        tx.date[0] = QLatin1Char('9');
        QCOMPARE(wallet::bookingDay(tx), std::optional(QDate(2026, 4, 9)));
        tx.date = QStringLiteral("not a date");
        // Unreadable text must replace the remembered day too, not leave the last good one
        // standing.
        QCOMPARE(wallet::bookingDay(tx), std::optional<QDate>());
        // The copy follows its own text from here on, and reading its day must not alter the
        // result for the original.
        const auto copy = tx.clone();
        copy->date = QStringLiteral("5/6/2027");
        QCOMPARE(wallet::bookingDay(*copy), std::optional(QDate(2027, 6, 5)));
        QCOMPARE(wallet::bookingDay(tx), std::optional<QDate>());
    }
};

QTEST_GUILESS_MAIN(WalletAmountsTest)
#include "test_wallet_amounts.moc"
