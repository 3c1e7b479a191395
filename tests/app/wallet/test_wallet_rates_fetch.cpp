// The rates fetch against a local HTTPS stub with a test certificate authority.

#include "https_stub.h"
#include "wallet/rates_fetch.h"

#include <QtTest>

#include <qcoro/qcorotask.h>

using testsupport::HttpsStub;

namespace {
// Runs wallet::parseRatesResponse on canned bodies, then wallet::fetchUsdRates end to end against
// a stub server on this machine. initTestCase makes a test certificate authority and has the
// process trust it, which the successful HTTPS fetch depends on; that trust is shared by the whole
// process, so a test that changes it affects the ones after it. The body below mixes usable rates
// with a string, a negative and a zero, which the parser has to drop.
const QByteArray kGood = R"({"result":"success","base_code":"USD","rates":{"USD":1,"EUR":0.9,"ILS":3.7,)"
                         R"("JOD":"0.7","GBP":-1,"KWD":0,"XYZ":2.5}})";
}

class WalletRatesFetchTest : public QObject {
    Q_OBJECT

    testsupport::TestCa ca;
    // Saved before the test authority is trusted, so that untrustedCertificateIsRefused can go
    // back to a configuration that does not know it.
    QSslConfiguration originalDefault;

    // Blocks until the coroutine ends. waitFor runs an event loop meanwhile, so sockets living in
    // this thread are still served. An empty result means the fetch failed.
    std::optional<QHash<QString, double>> fetch(const QString& url, wallet::RatesFetchLimits limits = {}) {
        return QCoro::waitFor(wallet::fetchUsdRates(QUrl(url), limits));
    }

private slots:
    void initTestCase() {
        originalDefault = QSslConfiguration::defaultConfiguration();
        const QString err = ca.make();
        if (!err.isEmpty())
            QFAIL(qPrintable(err));
        ca.trustInProcess();
    }

    void parseResponse_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("success") << kGood << true;
        QTest::newRow("result error") << QByteArray(R"({"result":"error","rates":{"EUR":0.9}})") << false;
        QTest::newRow("no result") << QByteArray(R"({"rates":{"EUR":0.9}})") << false;
        QTest::newRow("rates missing") << QByteArray(R"({"result":"success"})") << false;
        QTest::newRow("rates a list") << QByteArray(R"({"result":"success","rates":[1,2]})") << false;
        QTest::newRow("not an object") << QByteArray(R"(["success"])") << false;
        QTest::newRow("not json") << QByteArray("<html>busy</html>") << false;
        QTest::newRow("truncated json") << QByteArray(R"({"result":"success","rates":{"EUR":0.9)") << false;
        // C3 opens a two-byte UTF-8 sequence, but 28 is a plain "(" and cannot continue it; the
        // JSON around it is well formed.
        QTest::newRow("invalid utf-8") << QByteArray("{\"result\":\"success\",\"rates\":{},\"x\":\"\xC3\x28\"}")
                                       << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void parseResponse() {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QCOMPARE(wallet::parseRatesResponse(body).has_value(), accepted);
    }

    void parseKeepsOnlyPositiveNumbers() {
        const auto rates = wallet::parseRatesResponse(kGood);
        QVERIFY(rates);
        QCOMPARE(rates->value("EUR"), 0.9);
        QCOMPARE(rates->value("USD"), 1.0);
        // One unusable rate costs only its own entry: "0.7" is a string, GBP is negative and KWD
        // is zero, yet EUR and USD above survive.
        QVERIFY(!rates->contains("JOD"));
        QVERIFY(!rates->contains("GBP"));
        QVERIFY(!rates->contains("KWD"));
    }

    void fetchesOverHttps() {
        HttpsStub stub;
        QByteArray seenHead;
        stub.respond = [&](const QByteArray& head) {
            seenHead = head;
            return HttpsStub::answer(200, kGood);
        };
        QVERIFY(stub.listen(ca));
        const auto rates = fetch(stub.url());
        QVERIFY(rates);
        QCOMPARE(rates->value("ILS"), 3.7);
        QVERIFY(seenHead.startsWith("GET /v6/latest/USD HTTP/1.1"));
    }

    void failures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body is a good one in both status rows, so only the status can make the fetch fail.
        QTest::newRow("status 500") << 500 << kGood;
        QTest::newRow("status 404") << 404 << kGood;
        QTest::newRow("result error") << 200 << QByteArray(R"({"result":"error"})");
        QTest::newRow("invalid utf-8") << 200 << QByteArray("{\"result\":\"success\",\"rates\":{\"E\xFF\":1}}");
    }

    void failures() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpsStub stub;
        stub.respond = [&](const QByteArray&) { return HttpsStub::answer(status, body); };
        QVERIFY(stub.listen(ca));
        QVERIFY(!fetch(stub.url()));
        // One request shows that the failure came from the answer, and that no second try followed
        // it.
        QCOMPARE(stub.requests, 1);
    }

    void noAnswerWithinHeadLimit() {
        HttpsStub stub;
        stub.respond = [](const QByteArray&) { return QByteArray(); };
        QVERIFY(stub.listen(ca));
        QElapsedTimer timer;
        timer.start();
        // Only the head limit is short. The other two are 5 s, so ending within 4 s shows that the
        // 300 ms limit stopped the wait.
        QVERIFY(!fetch(stub.url(), {.connectMs = 5'000, .headMs = 300, .bodyIdleMs = 5'000}));
        QCOMPARE(stub.requests, 1);
        QVERIFY(timer.elapsed() < 4'000);
    }

    void noHandshakeWithinConnectLimit() {
        // Accepts the TCP connection but never speaks TLS.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        QElapsedTimer timer;
        timer.start();
        // The connect limit has to cover the TLS handshake too, since the TCP connection itself
        // succeeds here.
        QVERIFY(!fetch(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort()),
                       {.connectMs = 300, .headMs = 5'000, .bodyIdleMs = 5'000}));
        QVERIFY(timer.elapsed() < 4'000);
    }

    void untrustedCertificateIsRefused() {
        HttpsStub stub;
        stub.respond = [](const QByteArray&) { return HttpsStub::answer(200, kGood); };
        QVERIFY(stub.listen(ca));
        QSslConfiguration::setDefaultConfiguration(originalDefault);
        const auto rates = fetch(stub.url());
        // Trust is restored before the checks, because a failing QVERIFY returns at once and would
        // leave later tests without it.
        ca.trustInProcess();
        QVERIFY(!rates);
        // The handshake fails first, so no HTTP request reaches the stub.
        QCOMPARE(stub.requests, 0);
    }

    void wrongHostNameIsRefused() {
        testsupport::TestCa other;
        const QString err = other.make(QStringLiteral("DNS:rates.example"));
        if (!err.isEmpty())
            QFAIL(qPrintable(err));
        // With this authority trusted, the certificate's issuer is accepted and only its name,
        // rates.example, fails to match the host in the stub's URL.
        other.trustInProcess();
        HttpsStub stub;
        stub.respond = [](const QByteArray&) { return HttpsStub::answer(200, kGood); };
        QVERIFY(stub.listen(other));
        QVERIFY(!fetch(stub.url()));
        QCOMPARE(stub.requests, 0);
    }

    void plainHttpIsNotUsed() { QVERIFY(!fetch(QStringLiteral("http://127.0.0.1:9"))); }
};

QTEST_GUILESS_MAIN(WalletRatesFetchTest)
#include "test_wallet_rates_fetch.moc"
