// The session bus connected ahead, against a bus daemon of the test's own (a Unix socket in a temporary folder):
// what runs after it runs on another thread once the connection is made, and the main thread then gets that same
// connection, already made.

#include "platform/session_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

class SessionBusTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("no dbus-daemon on this system");
        QVERIFY(folder_.isValid());
        bus_.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                            QStringLiteral("--address=unix:path=") + folder_.filePath(QStringLiteral("bus"))});
        QVERIFY(bus_.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return bus_.canReadLine(); }, 10000));
        const QByteArray address = bus_.readLine().trimmed();
        QVERIFY(address.startsWith("unix:"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", address); // read at the program's first connection, below
    }

    void cleanupTestCase() {
        if (bus_.state() != QProcess::NotRunning) {
            bus_.kill(); // the daemon this test started
            bus_.waitForFinished();
        }
    }

    void connectionIsMadeAheadOnAnotherThread() {
        std::atomic<bool> connectedThen = false;
        std::atomic<bool> onAnotherThread = false;
        QString nameThen;
        {
            const SessionBusAhead ahead([&] {
                onAnotherThread = QThread::currentThread() != QCoreApplication::instance()->thread();
                const QDBusConnection bus = QDBusConnection::sessionBus();
                connectedThen = bus.isConnected();
                nameThen = bus.baseService();
            });
        }
        QVERIFY(onAnotherThread);
        QVERIFY(connectedThen);
        const QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        QCOMPARE(bus.baseService(), nameThen); // the same connection, not a second one
    }

private:
    QTemporaryDir folder_;
    QProcess bus_;
};

QTEST_GUILESS_MAIN(SessionBusTest)
#include "test_session_bus.moc"
