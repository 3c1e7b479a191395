// The session bus connected ahead, against a bus daemon of the test's own (a Unix socket in a temporary folder):
// what runs after it runs on another thread once the connection is made, and the main thread then gets that same
// connection, already made. And a bus that cannot be reached named as such, from the environment the program finds.

#include "platform/session_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <QDBusError>
#include <QDir>
#include <QFile>

#include <atomic>
#include <optional>

namespace {

// Sets or removes an environment variable until the end of the scope.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
        : name_(name), old_(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
        set(value);
    }
    ~EnvironmentVariable() { set(old_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(name_, *value);
        else
            qunsetenv(name_);
    }
    const char* name_;
    std::optional<QByteArray> old_;
};

void writeFile(const QString& path, QFile::Permissions permissions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

} // namespace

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

    // Runs before any connection of this program's: the D-Bus library reads the session bus's address only once.
    void unreachableBusIsNamed_data() {
        QTest::addColumn<QByteArray>("named");    // DBUS_SESSION_BUS_ADDRESS before; empty: not set
        QTest::addColumn<QString>("runtimeName"); // XDG_RUNTIME_DIR's folder name; empty: not set
        QTest::addColumn<bool>("busThere");       // something at $XDG_RUNTIME_DIR/bus
        QTest::addColumn<int>("launcher");        // dbus-launch on PATH: 0 none, 1 executable, 2 not executable
        QTest::addColumn<QByteArray>("expected"); // after; "<standard>": the escaped standard place; empty: not set
        QTest::newRow("named") << QByteArray("unix:path=/elsewhere") << "run" << false << 0
                               << QByteArray("unix:path=/elsewhere");
        QTest::newRow("nothing anywhere") << QByteArray() << "run" << false << 0 << QByteArray("<standard>");
        QTest::newRow("odd folder name") << QByteArray() << "run 100%" << false << 0 << QByteArray("<standard>");
        QTest::newRow("a bus at the standard place") << QByteArray() << "run" << true << 0 << QByteArray();
        QTest::newRow("a launcher installed") << QByteArray() << "run" << false << 1 << QByteArray();
        QTest::newRow("a launcher not executable") << QByteArray() << "run" << false << 2 << QByteArray("<standard>");
        QTest::newRow("no runtime folder") << QByteArray() << "" << false << 0 << QByteArray();
    }

    void unreachableBusIsNamed() {
        QFETCH(QByteArray, named);
        QFETCH(QString, runtimeName);
        QFETCH(bool, busThere);
        QFETCH(int, launcher);
        QFETCH(QByteArray, expected);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString runtime = root.filePath(runtimeName.isEmpty() ? QStringLiteral("unused") : runtimeName);
        const QString programs = root.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(runtime) && QDir().mkpath(programs));
        if (busThere)
            writeFile(runtime + QStringLiteral("/bus"), QFile::ReadOwner | QFile::WriteOwner);
        if (launcher)
            writeFile(programs + QStringLiteral("/dbus-launch"),
                      launcher == 1 ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);

        {
            const EnvironmentVariable address("DBUS_SESSION_BUS_ADDRESS",
                                              named.isEmpty() ? std::nullopt : std::optional(named));
            const EnvironmentVariable runtimeFolder(
                "XDG_RUNTIME_DIR", runtimeName.isEmpty() ? std::nullopt : std::optional(QFile::encodeName(runtime)));
            const EnvironmentVariable path("PATH", QFile::encodeName(programs));
            nameUnreachableSessionBus();
            const QByteArray after = qgetenv("DBUS_SESSION_BUS_ADDRESS");
            if (expected != "<standard>") {
                QCOMPARE(after, expected);
                return;
            }
            QVERIFY(after.startsWith("unix:path="));
            QVERIFY(!after.contains(' '));
            // The address names the standard place exactly: the D-Bus library finds the path and no bus on it.
            const QDBusConnection probe =
                QDBusConnection::connectToBus(QString::fromLatin1(after), QTest::currentDataTag());
            QVERIFY(!probe.isConnected());
            QCOMPARE(probe.lastError().name(), QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"));
            QVERIFY2(probe.lastError().message().contains(runtime + QStringLiteral("/bus")),
                     qPrintable(probe.lastError().message()));
            QDBusConnection::disconnectFromBus(QTest::currentDataTag());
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
