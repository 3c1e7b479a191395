// The font configuration read ahead on a thread while the program starts: waiting for it before anyone started it
// returns at once; started and waited for from several threads at once, it is read once and the fonts are then found
// as usual, for Latin and Arabic text alike.

#include "platform/font_configuration.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

#include <thread>
#include <vector>

class TestFontConfiguration : public QObject {
    Q_OBJECT
private slots:
    void readOnceFromManyThreads() {
        platform::waitForFontConfiguration(); // nothing started yet

        std::vector<std::thread> threads;
        for (int i = 0; i < 6; ++i)
            threads.emplace_back([] {
                platform::loadFontConfigurationAhead();
                platform::waitForFontConfiguration();
            });
        for (std::thread& thread : threads)
            thread.join();
        platform::waitForFontConfiguration();

        QVERIFY(!QFontDatabase::families().isEmpty());
        for (const QString& text : {QStringLiteral("Daily Tasks"), QStringLiteral("المهام اليومية")}) {
            QTextLayout layout(text, QGuiApplication::font());
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            QVERIFY2(line.isValid() && line.naturalTextWidth() > 10, qPrintable(text));
            for (const QGlyphRun& run : layout.glyphRuns())
                QVERIFY2(!run.glyphIndexes().contains(0), qPrintable(text)); // no missing-glyph boxes
        }
    }
};

QTEST_MAIN(TestFontConfiguration)
#include "test_font_configuration.moc"
