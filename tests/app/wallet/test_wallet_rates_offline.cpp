// A rates fetch that cannot reach the service, in a process that has not used TLS yet: it gives nothing, and it
// leaves TLS unloaded (Qt's TLS backend, and with it OpenSSL's ciphers and tables, stay out of memory until a
// service answers).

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

// A loopback port nobody listens on: one the system just handed out and that was closed again.
quint16 closedPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class WalletRatesOfflineTest : public QObject {
    Q_OBJECT

private slots:
    void unreachableServiceLeavesTlsUnloaded() {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("no /proc/self/maps here");
        if (tlsBackendLoaded())
            QSKIP("TLS was loaded before the test began");
        const quint16 port = closedPort();
        QVERIFY(port != 0);
        const auto rates =
            QCoro::waitFor(wallet::fetchUsdRates(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(port))));
        QVERIFY(!rates);
        QVERIFY(!tlsBackendLoaded());
    }

    // Checked last: once loaded, the backend stays.
    void tlsSocketLoadsTheBackend() {
        QSslSocket socket;
        QVERIFY(QSslSocket::supportsSsl());
        QVERIFY(tlsBackendLoaded());
    }
};

QTEST_GUILESS_MAIN(WalletRatesOfflineTest)
#include "test_wallet_rates_offline.moc"
