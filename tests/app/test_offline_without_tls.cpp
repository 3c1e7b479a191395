// HTTPS requests to a service out of reach, in a process that has not used TLS yet: each gives nothing and leaves
// TLS unloaded (Qt's TLS backend, and with it OpenSSL's ciphers and tables, stay out of memory until a service
// answers). The rate refresh and the update check both run at start, offline as often as not.

#include "updates/timed_get.h"
#include "wallet/rates_fetch.h"

#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

#include <qcoro/qcorotask.h>

namespace {

// Whether one of Qt's TLS backends (plugins/tls/libq*backend.so) is loaded into this process.
bool tlsBackendLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/tls/libq");
}

// A loopback address nobody listens on: a port the system just handed out and that was closed again.
QString closedService() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return {};
    const quint16 port = server.serverPort();
    server.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

} // namespace

class OfflineWithoutTlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("no /proc/self/maps here");
        QVERIFY(!tlsBackendLoaded());
    }

    void ratesFetch() {
        const QString service = closedService();
        QVERIFY(!service.isEmpty());
        QVERIFY(!QCoro::waitFor(wallet::fetchUsdRates(QUrl(service))));
        QVERIFY(!tlsBackendLoaded());
    }

    void updateRequest_data() {
        QTest::addColumn<int>("connectMs");
        QTest::newRow("connect limit") << 10'000;
        QTest::newRow("no connect limit") << 0;
    }
    void updateRequest() {
        QFETCH(int, connectMs);
        const QString service = closedService();
        QVERIFY(!service.isEmpty());
        QVERIFY(!QCoro::waitFor(
            updates::fetchBody(QUrl(service + QStringLiteral("/version.json")), {.connectMs = connectMs})));
        QVERIFY(!tlsBackendLoaded());
    }

    // Last, since a loaded backend stays: the check above does see a TLS client.
    void tlsClientLoadsTheBackend() {
        QSslSocket socket;
        QVERIFY(QSslSocket::supportsSsl());
        QVERIFY(tlsBackendLoaded());
    }
};

QTEST_GUILESS_MAIN(OfflineWithoutTlsTest)
#include "test_offline_without_tls.moc"
