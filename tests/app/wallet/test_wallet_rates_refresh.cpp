// Refreshing the notebook's rates through the screen state, against a local HTTPS stub.

#include "core/clock.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "https_stub.h"
#include "wallet/rates_refresh.h"

#include <QSignalSpy>
#include <QtTest>

using testsupport::HttpsStub;
using wallet::RatesRefreshOutcome;

// Drives wallet::refreshRates on a TarnwickScreenState and checks its outcome, the stored rates,
// the update time and the ratesLoading flag. Each test that fetches starts a stub and puts its URL
// in VELMORA_RATES_URL before the refresh begins; the variable outlives the test, so the next one
// must set its own. Success lays the received rates over the existing ones, while failure leaves
// both rates and time as they were.
class WalletRatesRefreshTest : public QObject {
    Q_OBJECT

    testsupport::TestCa ca;

    // The state goes in through a QPointer, which turns null when the screen is deleted, so a
    // refresh can outlive its screen. This helper waits until the refresh ends.
    static RatesRefreshOutcome run(TarnwickScreenState& state, wallet::RatesFetchLimits limits = {}) {
        return QCoro::waitFor(wallet::refreshRates(QPointer<TarnwickScreenState>(&state), limits));
    }

private slots:
    void initTestCase() {
        const QString err = ca.make();
        if (!err.isEmpty())
            QFAIL(qPrintable(err));
        ca.trustInProcess();
    }

    void successStoresRatesAndTime() {
        // A fixed clock lets the stored update time be compared exactly.
        ScopedManualClock clock(LocalDateTime(2026, 3, 5, 9, 30));
        HttpsStub stub;
        stub.respond = [](const QByteArray&) {
            return HttpsStub::answer(200, R"({"result":"success","rates":{"EUR":0.95,"ILS":3.6,"GBP":0}})");
        };
        QVERIFY(stub.listen(ca));
        qputenv("VELMORA_RATES_URL", stub.url().toUtf8());

        TarnwickScreenState state(true);
        state.initState();
        QCOMPARE(wallet::ratesStatusText(state.data()).en, QStringLiteral("Rates: approximate (not updated yet)"));
        // Attached after initState, so only signals from the refresh are counted.
        QSignalSpy changed(&state, &TarnwickScreenState::changed);
        QCOMPARE(run(state), RatesRefreshOutcome::Succeeded);
        QVERIFY(!state.ratesLoading);
        QCOMPARE(*state.data().rates.find("EUR"), 0.95);
        // The answer's GBP of 0 is dropped and SYP is not in the answer at all, so both keep their
        // starting rates.
        QCOMPARE(*state.data().rates.find("GBP"), 0.79);
        QCOMPARE(*state.data().rates.find("SYP"), 13000.0);
        QCOMPARE(state.data().ratesUpdated, std::optional(LocalDateTime(2026, 3, 5, 9, 30)));
        QCOMPARE(changed.count(), 2); // loading shown, then the result
        // The date reads day first: 5 March.
        QCOMPARE(wallet::ratesStatusText(state.data()).en, QStringLiteral("Rates updated: 5/3/2026"));
        QCOMPARE(wallet::ratesStatusText(state.data()).ar, QStringLiteral("آخر تحديث للأسعار: 5/3/2026"));
    }

    void failureKeepsEverything_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("result error") << 200 << QByteArray(R"({"result":"error","rates":{"EUR":2}})");
        // The body alone would be accepted; the 503 must be enough to refuse it. Its EUR of 2
        // differs from the starting 0.92, so a rate that slipped through would show.
        QTest::newRow("server error") << 503 << QByteArray(R"({"result":"success","rates":{"EUR":2}})");
    }

    void failureKeepsEverything() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpsStub stub;
        stub.respond = [&](const QByteArray&) { return HttpsStub::answer(status, body); };
        QVERIFY(stub.listen(ca));
        qputenv("VELMORA_RATES_URL", stub.url().toUtf8());

        TarnwickScreenState state(false);
        state.initState();
        const LocalDateTime before(2026, 1, 1, 8, 0);
        // Set beforehand, so the test can tell a kept time from one that was cleared or renewed.
        state.data().ratesUpdated = before;
        QCOMPARE(run(state), RatesRefreshOutcome::Failed);
        QVERIFY(!state.ratesLoading);
        QCOMPARE(*state.data().rates.find("EUR"), 0.92);
        QCOMPARE(state.data().ratesUpdated, std::optional(before));
    }

    void secondRefreshWhileLoadingReturnsAtOnce() {
        HttpsStub stub;
        QByteArray pending;
        stub.respond = [](const QByteArray&) { return QByteArray(); }; // answers never
        QVERIFY(stub.listen(ca));
        qputenv("VELMORA_RATES_URL", stub.url().toUtf8());

        TarnwickScreenState state(true);
        state.initState();
        // A QCoro task starts running when it is called, up to its first wait, so ratesLoading is
        // already true on the next line. The limits are connect, head and body idle; the 400 ms
        // head limit ends this one.
        auto first = wallet::refreshRates(QPointer<TarnwickScreenState>(&state), {5'000, 400, 5'000});
        QVERIFY(state.ratesLoading);
        QCOMPARE(run(state), RatesRefreshOutcome::AlreadyRunning);
        QCOMPARE(QCoro::waitFor(std::move(first)), RatesRefreshOutcome::Failed);
        QVERIFY(!state.ratesLoading);
        // The second refresh sent nothing of its own.
        QCOMPARE(stub.requests, 1);
    }

    void screenGoneDuringTheFetch() {
        HttpsStub stub;
        stub.respond = [](const QByteArray&) { return QByteArray(); };
        QVERIFY(stub.listen(ca));
        qputenv("VELMORA_RATES_URL", stub.url().toUtf8());

        auto state = std::make_unique<TarnwickScreenState>(true);
        state->initState();
        auto task = wallet::refreshRates(QPointer<TarnwickScreenState>(state.get()), {5'000, 300, 5'000});
        // Deletes the state while the task is suspended. When it resumes it has to look at its
        // QPointer before touching the screen.
        state.reset();
        // The stub gives no rates, yet the outcome is ScreenGone and not Failed: a vanished screen
        // takes precedence.
        QCOMPARE(QCoro::waitFor(std::move(task)), RatesRefreshOutcome::ScreenGone);
    }

    void messages() {
        QCOMPARE(wallet::ratesRefreshMessage(true).en, QStringLiteral("✅ Exchange rates updated"));
        QCOMPARE(wallet::ratesRefreshMessage(false).en,
                 QStringLiteral("\u26A0\uFE0F Could not get rates (internet?). Using the last saved rates."));
        QCOMPARE(wallet::ratesRefreshMessage(false).ar,
                 QStringLiteral(
                     "\u26A0\uFE0F تعذّر جلب الأسعار (تحقق من الاتصال بالإنترنت). سيتم استخدام آخر أسعار محفوظة."));
    }
};

QTEST_GUILESS_MAIN(WalletRatesRefreshTest)
#include "test_wallet_rates_refresh.moc"
