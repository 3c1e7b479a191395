// Exchange rates: conversion, totals, applying a fetched answer and when the start refreshes.

#include "wallet/rates.h"
#include "wallet_fixture.h"

#include <QtTest>

using namespace testsupport;

// Checks the exchange rates a notebook carries: the starting table, conversion and totals, merging
// a fetched answer, and the age at which a refresh is due. A rate says how many units one US
// dollar buys, so amounts are divided by the source rate and multiplied by the target rate. Each
// test changes its own fresh notebook and passes in the time where it is needed, so no network or
// system clock is involved.
class WalletRatesTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithTheTableInOrder() {
        NotebookData data;
        QCOMPARE(data.rates.size(), std::size_t(24));
        std::size_t i = 0;
        for (const auto& [code, rate] : data.rates) {
            // The notebook keeps the order of the currency table, so both can be walked with one
            // index.
            QCOMPARE(code, worldCurrencies()[i].code);
            QCOMPARE(rate, worldCurrencies()[i].usdRate);
            ++i;
        }
    }

    void conversion() {
        NotebookData data;
        const auto& eur = currencyByCode(u"EUR");
        const auto& usd = currencyByCode(u"USD");
        QCOMPARE(wallet::convert(data, 100, eur, usd), 100 / 0.92 * 1.0);
        QCOMPARE(wallet::convert(data, 0, currencyByCode(u"LBP"), eur), 0.0);
        QCOMPARE(wallet::toDefault(data, 100, eur), 100 / 0.92);
        data.defaultCurrency = &currencyByCode(u"ILS");
        // 100 euros are about 108.70 dollars, and at 3.55 about 385.87 shekels.
        QCOMPARE(wallet::toDefault(data, 100, eur), 100 / 0.92 * 3.55);
    }

    void rateOfFallsBackToTheTable() {
        NotebookData data;
        // With the notebook's own rate gone, the built-in rate has to step in, so a conversion
        // never lacks one.
        data.rates.erase(QStringLiteral("JPY"));
        QCOMPARE(wallet::rateOf(data, currencyByCode(u"JPY")), 153.0);
    }

    void totals() {
        NotebookData data;
        addAccount(data, "A", "USD", 100);
        addAccount(data, "B", "ILS", 355);
        // 100 dollars plus 355 / 3.55 = 100. The tolerance allows for rounding in the division.
        QVERIFY(qAbs(wallet::totalInDefault(data) - 200.0) < 1e-9);
        data.savings.insertOrAssign("EUR", 92);
        data.savings.insertOrAssign("XYZ", 5); // unknown code counts as US dollars
        // 92 / 0.92 = 100, plus 5 taken as dollars.
        QVERIFY(qAbs(wallet::savingsTotalInDefault(data) - 105.0) < 1e-9);
    }

    void refCurrency() {
        NotebookData data;
        addAccount(data, "Bank", "GBP", 0);
        // Set to something other than USD, so the two fallbacks below can be told apart: an
        // unknown savings code gives dollars, an unknown account the default currency.
        data.defaultCurrency = &currencyByCode(u"AED");
        QCOMPARE(wallet::refCurrency(data, "Bank").code, QStringLiteral("GBP"));
        QCOMPARE(wallet::refCurrency(data, "savings:EUR").code, QStringLiteral("EUR"));
        QCOMPARE(wallet::refCurrency(data, "savings:zzz").code, QStringLiteral("USD"));
        QCOMPARE(wallet::refCurrency(data, "Gone").code, QStringLiteral("AED"));
    }

    void applyFetchedKeepsTheInvariants() {
        NotebookData data;
        // One good rate among four that must be ignored: an unknown code, a negative one, zero and
        // infinity. Conversion divides by rates, so only positive, finite values may get in.
        const QHash<QString, double> fetched{
            {"EUR", 0.9}, {"XYZ", 2.0}, {"GBP", -1}, {"JOD", 0}, {"ILS", std::numeric_limits<double>::infinity()}};
        wallet::applyFetchedRates(data, fetched);
        QCOMPARE(*data.rates.find("EUR"), 0.9);
        QCOMPARE(*data.rates.find("GBP"), 0.79);
        QCOMPARE(*data.rates.find("JOD"), 0.71);
        QCOMPARE(*data.rates.find("ILS"), 3.55);
        QCOMPARE(*data.rates.find("SYP"), 13000.0); // missing from the answer
        QVERIFY(!data.rates.contains("XYZ"));
        // Merging neither adds nor drops codes.
        QCOMPARE(data.rates.size(), std::size_t(24));
    }

    void refreshAtStart_data() {
        QTest::addColumn<qint64>("ageMicros"); // -1: never refreshed
        QTest::addColumn<bool>("refresh");
        QTest::newRow("never") << qint64(-1) << true;
        QTest::newRow("one hour") << qint64(3600) * 1'000'000 << false;
        // The limit is exclusive: exactly six hours is still fresh, one microsecond more is not.
        QTest::newRow("exactly six hours") << qint64(21'600) * 1'000'000 << false;
        QTest::newRow("six hours and a microsecond") << qint64(21'600) * 1'000'000 + 1 << true;
        QTest::newRow("two days") << qint64(172'800) * 1'000'000 << true;
        // A stamp later than now gives a negative age, which counts as fresh.
        QTest::newRow("in the future") << qint64(-3600) * 1'000'000 << false;
    }

    void refreshAtStart() {
        QFETCH(qint64, ageMicros);
        QFETCH(bool, refresh);
        NotebookData data;
        const LocalDateTime now(2026, 3, 5, 14, 22, 10, 123, 456);
        // For -1 the stamp stays unset, which is how a notebook that never refreshed looks.
        if (ageMicros != -1)
            data.ratesUpdated = LocalDateTime::fromEpochMicros(now.toEpochMicros() - ageMicros);
        QCOMPARE(wallet::ratesNeedRefresh(data, now), refresh);
    }
};

QTEST_GUILESS_MAIN(WalletRatesTest)
#include "test_wallet_rates.moc"
