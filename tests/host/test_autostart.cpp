// Starting with the session: the XDG autostart entry written and removed with the exact command line.

#include "platform/autostart.h"
#include "platform/desktop_entry.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the autostart entry in two ways: by writing and removing the real file, and by comparing
// the generated text for awkward program paths. The file tests run against a temporary home
// directory, which the environment variables must name before the first call to autostart::set.
// entryFile() repeats the path expected under that directory, and entryText() reads it back for
// the comparisons.
class TestAutostart : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

    QString entryFile() const { return home_.path() + "/config/autostart/Tarnwick.desktop"; }

    QByteArray entryText() const {
        // A file that can't be opened reads as empty, so a missing entry fails the text checks
        // rather than stopping the test.
        QFile file(entryFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (home_.path() + "/config").toUtf8());
    }

    void onWritesTheEntryOffRemovesIt() {
        QVERIFY(!QFile::exists(entryFile()));
        autostart::set(true);
        const QByteArray text = entryText();
        const QByteArray exec = "Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" --tray\n";
        QVERIFY2(text.contains(exec), text.constData());
        QVERIFY(text.startsWith("[Desktop Entry]\n"));
        QVERIFY(text.contains("\nType=Application\n"));

        autostart::set(true); // again: the entry is replaced, not doubled
        // Compares every byte, so a second Exec line or an appended copy would fail here.
        QCOMPARE(entryText(), text);

        autostart::set(false);
        QVERIFY(!QFile::exists(entryFile()));
        autostart::set(false); // a missing entry is no error
        QVERIFY(!QFile::exists(entryFile()));
    }

    void commandLineIsTheQuotedPathAndTray() {
        QCOMPARE(autostart::commandLine("C:\\Program Files\\Velmora AI\\VelmoraAI.exe"),
                 std::string("\"C:\\Program Files\\Velmora AI\\VelmoraAI.exe\" --tray"));
    }

    void execLineKeepsAnyPathOneProgram_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/velmora/VelmoraAI"
                               << "Exec=\"/opt/velmora/VelmoraAI\" --tray";
        QTest::newRow("space") << "/home/a b/VelmoraAI"
                               << "Exec=\"/home/a b/VelmoraAI\" --tray";
        // Each of these characters ends up behind two backslashes: quoting the argument adds one,
        // and escaping the value as a desktop entry string doubles it.
        QTest::newRow("quote, dollar, backtick") << "/x/\"$HOME`id`/V"
                                                 << "Exec=\"/x/\\\\\"\\\\$HOME\\\\`id\\\\`/V\" --tray";
        // One backslash becomes four, doubled by the quoting and doubled again by the string
        // escaping.
        QTest::newRow("backslash") << "/x/a\\b/V"
                                   << "Exec=\"/x/a\\\\\\\\b/V\" --tray";
        QTest::newRow("percent is not a field code") << "/x/100%u/V"
                                                     << "Exec=\"/x/100%%u/V\" --tray";
    }
    void execLineKeepsAnyPathOneProgram() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        const QString text = QString::fromStdString(desktop_entry::autostartText(path.toStdString()));
        // The newlines on both sides make the match cover a whole line, so extra text before or
        // after the command fails.
        QVERIFY2(text.contains("\n" + exec + "\n"), qPrintable(text));
    }

    // The break would otherwise start a second Exec line of the path's own choosing, so the whole
    // text comes back empty.
    void pathWithALineBreakWritesNothing() { QCOMPARE(desktop_entry::autostartText("/x/a\nExec=evil"), std::string()); }
};

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
