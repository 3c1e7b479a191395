// Pictures drawn ahead on a thread of their own: the same pixels as drawn by their maker, each taken once.
#include "core/app_context.h"
#include "core/ui/header_bar.h"
#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/pictures_ahead.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <chrono>
#include <thread>

namespace {

QImage pixels(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestPicturesAhead : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppContext::instance().assetsDir = qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/assets"; }
    void cleanup() { pictures_ahead::finish(); }

    // A line icon drawn ahead is the one lineIconPixmap draws itself, at its size and pixel ratio.
    void lineIconDrawnAheadIsTheDrawnOne_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("ratio");
        QTest::addRow("menu 24 @2") << int(LineIcon::Menu) << QColor(palette::brown) << 24 << 2.0;
        QTest::addRow("globe 16 @1") << int(LineIcon::Globe) << QColor(0x3E, 0x27, 0x23) << 16 << 1.0;
        QTest::addRow("close 18 @1.5, faded") << int(LineIcon::Close) << QColor(93, 64, 55, 102) << 18 << 1.5;
    }
    void lineIconDrawnAheadIsTheDrawnOne() {
        QFETCH(int, icon);
        QFETCH(QColor, color);
        QFETCH(int, size);
        QFETCH(double, ratio);
        const auto line = LineIcon(icon);
        pictures_ahead::start({lineIconPictureAhead(line, color, size, ratio)});
        QVERIFY(pictures_ahead::pending());
        const QPixmap ahead = lineIconPixmap(line, color, size, ratio);
        QVERIFY(!pictures_ahead::pending());
        QCOMPARE(pictures_ahead::finish(), 0);
        const QPixmap drawn = lineIconPixmap(line, color, size, ratio);
        QCOMPARE(ahead.devicePixelRatio(), drawn.devicePixelRatio());
        QCOMPARE(ahead.size(), drawn.size());
        QCOMPARE(pixels(ahead), pixels(drawn));
    }

    // Only the picture asked for under the same key is taken, and only once; other arguments draw anew.
    void takenByItsKeyOnce() {
        const QColor ink(palette::brown);
        pictures_ahead::start({lineIconPictureAhead(LineIcon::Clock, ink, 16)});
        const QPixmap other = lineIconPixmap(LineIcon::Clock, ink, 18);
        QCOMPARE(other.size(), QSize(36, 36));
        QVERIFY(pictures_ahead::pending());
        QVERIFY(pictures_ahead::take(QStringLiteral("no such picture")) == std::nullopt);
        const QPixmap taken = lineIconPixmap(LineIcon::Clock, ink, 16);
        QVERIFY(!pictures_ahead::take(lineIconPictureAhead(LineIcon::Clock, ink, 16).key));
        QCOMPARE(pixels(taken), pixels(lineIconPixmap(LineIcon::Clock, ink, 16)));
        QCOMPARE(pictures_ahead::finish(), 0);

        pictures_ahead::start({lineIconPictureAhead(LineIcon::Clock, ink, 16)});
        QCOMPARE(pictures_ahead::finish(), 1); // never asked for: forgotten
        QVERIFY(!pictures_ahead::pending());
    }

    // A picture asked for while the thread still draws it is waited for.
    void waitsForAPictureStillBeingDrawn() {
        std::vector<pictures_ahead::Picture> pictures;
        for (int i = 0; i < 3; ++i)
            pictures.push_back({QStringLiteral("slow %1").arg(i), QSize(4, 4), 1.0, [i](QPainter& p) {
                                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                    p.fillRect(QRect(0, 0, 4, 4), QColor(10 * i, 0, 0));
                                }});
        pictures_ahead::start(std::move(pictures));
        const std::optional<QPixmap> last = pictures_ahead::take(QStringLiteral("slow 2"));
        QVERIFY(last);
        QCOMPARE(last->toImage().pixel(3, 3), qRgb(20, 0, 0));
        QCOMPARE(pictures_ahead::finish(), 2);
    }

    // A new header takes every icon drawn ahead for it, and looks as one drawn without them.
    void headerTakesItsIconsAhead() {
        auto picture = [] {
            HeaderBar bar;
            bar.resize(1366, HeaderBar::barHeight);
            return bar.grab().toImage();
        };
        pictures_ahead::start(HeaderBar::picturesAhead());
        const QImage withAhead = picture();
        QCOMPARE(pictures_ahead::finish(), 0);
        QCOMPARE(withAhead, picture());
    }
};

QTEST_MAIN(TestPicturesAhead)
#include "test_pictures_ahead.moc"
