// One instance per user: a second start (the real host program) asks the first to show itself and
// ends with 0; started for the tray it ends with 0 without a word. Neither loads the app.

#include "host_options.h"
#include "single_instance.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir root_;

    QString hostBinary() const { return qEnvironmentVariable("VELMORA_BUILD_DIR") + "/VelmoraAI"; }

    // Runs the host to its end; its exit code, or -1 when it had to be stopped.
    int runHost(const QStringList& arguments) {
        QProcess host;
        host.setProgram(hostBinary());
        host.setArguments(arguments);
        host.start();
        if (!host.waitForStarted(5000))
            return -2;
        // The host's connection is answered by this process's event loop, so wait while it runs.
        if (!QTest::qWaitFor([&] { return host.state() == QProcess::NotRunning; }, 15000)) {
            host.kill(); // stopped by the test that started it
            host.waitForFinished(5000);
            return -1;
        }
        return host.exitStatus() == QProcess::NormalExit ? host.exitCode() : -3;
    }

private slots:
    void initTestCase() {
        QVERIFY(QFile::exists(hostBinary()));
        QDir(root_.path()).mkpath("runtime");
        QFile::setPermissions(root_.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", (root_.path() + "/runtime").toUtf8());
        qputenv("HOME", root_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (root_.path() + "/config").toUtf8());
        qputenv("APPDATA", (root_.path() + "/appdata").toUtf8());
        qputenv("ASAN_OPTIONS", "detect_leaks=0");
    }

    void trayFlagIsACaseSensitiveSubstring_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("tray");
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("--tray") << QStringList{"--tray"} << true;
        QTest::newRow("inside a longer argument") << QStringList{"x--trayy"} << true;
        QTest::newRow("after other arguments") << QStringList{"a", "b", "--tray"} << true;
        QTest::newRow("upper case") << QStringList{"--TRAY"} << false;
        QTest::newRow("split over two arguments") << QStringList{"--tr", "ay"} << false;
    }
    void trayFlagIsACaseSensitiveSubstring() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, tray);
        QCOMPARE(parseHostArguments(arguments).startInTray, tray);
    }

    void argumentsReachTheAppAsUtf8InOrder() {
        const HostOptions options = parseHostArguments({"--tray", "مفكرة", "b"});
        QCOMPARE(options.appArguments, (QByteArrayList{"--tray", "مفكرة", "b"}));
    }

    void onlyOneClaimHoldsTheLock() {
        SingleInstance first;
        QVERIFY(first.claim());
        {
            SingleInstance second;
            QVERIFY(!second.claim());
        }
        QVERIFY(!SingleInstance::askRunningInstanceToShow(500)); // not listening yet: nobody answers
    }

    void secondStartShowsTheFirstAndEnds() {
        SingleInstance first;
        QVERIFY(first.claim());
        first.listen();
        QSignalSpy shows(&first, &SingleInstance::showRequested);

        QCOMPARE(runHost({}), 0);
        QTRY_COMPARE(shows.size(), 1);

        QCOMPARE(runHost({"--tray"}), 0);
        QCOMPARE(runHost({"autostart--tray"}), 0);
        QTest::qWait(100);
        QCOMPARE(shows.size(), 1); // a tray start is silent

        // Neither second start loaded the app (it would have made its data folder).
        QVERIFY(!QDir(root_.path() + "/appdata/Tarnwick").exists());
    }

    void lockIsFreeAgainOnceTheFirstHasGone() {
        {
            SingleInstance first;
            QVERIFY(first.claim());
        }
        SingleInstance next;
        QVERIFY(next.claim());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
