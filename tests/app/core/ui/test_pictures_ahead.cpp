// Pictures drawn ahead on a thread of their own: the same pixels as drawn by their maker, each taken once.
#include "core/app_context.h"
#include "core/ui/header_bar.h"
#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/pictures_ahead.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <QToolButton>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

QImage pixels(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A first picture that holds the thread until opened (or a long while passes), so what follows it is still being
// drawn while a test makes things that ask for it.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::shared_ptr<std::atomic<bool>> passed = std::make_shared<std::atomic<bool>>(false);

    pictures_ahead::Picture picture() const {
        return {QStringLiteral("gate"), QSize(1, 1), 1.0, [opened = opened, passed = passed](QPainter&) {
                    opened.wait_for(std::chrono::seconds(20));
                    *passed = true;
                }};
    }
};

std::vector<pictures_ahead::Picture> behindGate(const Gate& gate, std::vector<pictures_ahead::Picture> pictures) {
    pictures.insert(pictures.begin(), gate.picture());
    return pictures;
}

std::vector<pictures_ahead::Picture> iconAhead(LineIcon icon, const QColor& color, int size) {
    std::vector<pictures_ahead::Picture> pictures;
    addLineIconIconAhead(pictures, icon, color, size);
    return pictures;
}

QImage headerPicture(int theme, bool english) {
    HeaderBar bar;
    bar.setTheme(theme);
    bar.setEnglish(english);
    bar.setClockText(QStringLiteral("10:42"));
    bar.resize(1366, HeaderBar::barHeight);
    return bar.grab().toImage();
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

    // Taking without waiting: a picture the thread has drawn is taken; one it has not drawn yet is not waited for,
    // and is forgotten (a pixmap asked for then is drawn in place, the same).
    void takenIfDrawnWithoutWaiting() {
        const QColor ink(palette::brown);
        const QString globe = lineIconPictureAhead(LineIcon::Globe, ink, 16).key;
        const QString clock = lineIconPictureAhead(LineIcon::Clock, ink, 16).key;
        pictures_ahead::start(
            {lineIconPictureAhead(LineIcon::Globe, ink, 16), lineIconPictureAhead(LineIcon::Clock, ink, 16)});
        QVERIFY(pictures_ahead::take(clock)); // drawn in order: the globe was drawn before
        const std::optional<QPixmap> drawn = pictures_ahead::takeIfDrawn(globe);
        QVERIFY(drawn);
        QCOMPARE(pixels(*drawn), pixels(lineIconPixmap(LineIcon::Globe, ink, 16)));
        QCOMPARE(pictures_ahead::finish(), 0);

        Gate gate;
        pictures_ahead::start(behindGate(gate, {lineIconPictureAhead(LineIcon::Globe, ink, 16)}));
        QVERIFY(!pictures_ahead::takeIfDrawn(globe));
        QVERIFY(!pictures_ahead::claim(globe)); // forgotten
        QVERIFY(!*gate.passed);
        gate.open.set_value();
        QCOMPARE(pictures_ahead::finish(), 1); // the gate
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

    // An icon made while its looks are still being drawn ahead answers every question as the icon drawn at once:
    // pixmaps in each mode and state at several sizes and pixel ratios, actual and available sizes, painting.
    void iconDrawnAheadAnswersAsTheDrawnOne_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("size");
        QTest::addRow("menu 24") << int(LineIcon::Menu) << 24;
        QTest::addRow("close 18") << int(LineIcon::Close) << 18;
    }
    void iconDrawnAheadAnswersAsTheDrawnOne() {
        QFETCH(int, icon);
        QFETCH(int, size);
        const auto line = LineIcon(icon);
        const QColor ink(0x3E, 0x27, 0x23);
        const QIcon drawn = lineIconIcon(line, ink, size);
        Gate gate;
        pictures_ahead::start(behindGate(gate, iconAhead(line, ink, size)));
        const QIcon ahead = lineIconIcon(line, ink, size);
        for (const pictures_ahead::Picture& look : iconAhead(line, ink, size))
            QVERIFY(!pictures_ahead::claim(look.key)); // both looks claimed, neither waited for
        QVERIFY(!*gate.passed);
        QVERIFY(!ahead.isNull());
        gate.open.set_value();

        const QList<QSize> sizes = {QSize(size, size), QSize(12, 12), QSize(2 * size, 2 * size),
                                    QSize(3 * size, 3 * size), QSize(30, 20)};
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
            for (const QIcon::State state : {QIcon::Off, QIcon::On}) {
                QCOMPARE(ahead.availableSizes(mode, state), drawn.availableSizes(mode, state));
                QCOMPARE(ahead.actualSize(QSize(0, 0), mode, state), drawn.actualSize(QSize(0, 0), mode, state));
                for (const QSize& asked : sizes) {
                    QCOMPARE(ahead.actualSize(asked, mode, state), drawn.actualSize(asked, mode, state));
                    for (const qreal ratio : {1.0, 1.5, 2.0}) {
                        const QPixmap a = ahead.pixmap(asked, ratio, mode, state);
                        const QPixmap d = drawn.pixmap(asked, ratio, mode, state);
                        QCOMPARE(a.size(), d.size());
                        QCOMPARE(a.devicePixelRatio(), d.devicePixelRatio());
                        QCOMPARE(pixels(a), pixels(d));
                    }
                }
            }
        }
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            auto painted = [ratio](const QIcon& i) {
                QImage image(QSize(40, 30) * ratio, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                QPainter p(&image);
                i.paint(&p, QRect(3, 2, 34, 26), Qt::AlignRight | Qt::AlignBottom);
                i.paint(&p, QRect(0, 0, 10, 10), Qt::AlignCenter, QIcon::Disabled);
                return image;
            };
            QCOMPARE(painted(ahead), painted(drawn));
        }
        QCOMPARE(pictures_ahead::finish(), 1); // the gate
    }

    // A claimed picture outlives finish (which still joins the thread) and is taken once; a copy of the icon made
    // before either took it draws its own, the same.
    void claimedPicturesOutliveFinish() {
        const QColor ink(palette::brown);
        pictures_ahead::start(iconAhead(LineIcon::Minimize, ink, 18));
        const QIcon ahead = lineIconIcon(LineIcon::Minimize, ink, 18);
        QIcon copy = ahead;
        copy.detach(); // an engine of its own, cloned before either took the pictures
        QCOMPARE(pictures_ahead::finish(), 0);
        const QIcon drawn = lineIconIcon(LineIcon::Minimize, ink, 18);
        for (const QIcon& icon : {ahead, copy}) // copies sharing each one's engine
            for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                QCOMPARE(pixels(icon.pixmap(QSize(18, 18), 2.0, mode)), pixels(drawn.pixmap(QSize(18, 18), 2.0, mode)));

        pictures_ahead::start({lineIconPictureAhead(LineIcon::Clock, ink, 16)});
        const std::optional<pictures_ahead::Claimed> claimed =
            pictures_ahead::claim(lineIconPictureAhead(LineIcon::Clock, ink, 16).key);
        QVERIFY(claimed);
        QCOMPARE(pictures_ahead::finish(), 0);
        const std::optional<QPixmap> taken = claimed->take();
        QVERIFY(taken);
        QCOMPARE(pixels(*taken), pixels(lineIconPixmap(LineIcon::Clock, ink, 16)));
        QVERIFY(!claimed->take());
        // Claimed and never taken: freed with its claim (the leak checker of the sanitized build would tell).
        pictures_ahead::start({lineIconPictureAhead(LineIcon::Clock, ink, 16)});
        QVERIFY(pictures_ahead::claim(lineIconPictureAhead(LineIcon::Clock, ink, 16).key));
        QCOMPARE(pictures_ahead::finish(), 0);
    }

    // A header built while the thread is still drawing its icons does not wait for them, and painted later looks as
    // one built without pictures drawn ahead, in both languages and themes, also when its theme changed before its
    // first paint (its first icons then never taken).
    void headerBuiltWhileIconsAreDrawnLooksTheSame_data() {
        QTest::addColumn<int>("theme");
        QTest::addColumn<bool>("english");
        QTest::addRow("light, Arabic") << 0 << false;
        QTest::addRow("light, English") << 0 << true;
        QTest::addRow("dark, Arabic") << 2 << false;
        QTest::addRow("dark, English") << 2 << true;
    }
    void headerBuiltWhileIconsAreDrawnLooksTheSame() {
        QFETCH(int, theme);
        QFETCH(bool, english);
        Gate gate;
        pictures_ahead::start(behindGate(gate, HeaderBar::picturesAhead()));
        std::optional<HeaderBar> bar;
        bar.emplace();
        QVERIFY(!*gate.passed); // built while the thread was held
        gate.open.set_value();
        bar->setTheme(theme);
        bar->setEnglish(english);
        bar->setClockText(QStringLiteral("10:42"));
        bar->resize(1366, HeaderBar::barHeight);
        const QImage ahead = bar->grab().toImage();
        QCOMPARE(pictures_ahead::finish(), 1); // the gate
        QCOMPARE(ahead, headerPicture(theme, english));
    }

    // The header's icons follow its theme: the dark theme's menu icon is drawn with the dark theme's ink.
    void headerIconsFollowTheTheme() {
        pictures_ahead::start(HeaderBar::picturesAhead());
        HeaderBar bar;
        QCOMPARE(pictures_ahead::finish(), 0);
        const QPixmap light = bar.menuButton()->icon().pixmap(QSize(24, 24), 1.0);
        QCOMPARE(pixels(light), pixels(lineIconIcon(LineIcon::Menu, paperTheme(0).ink, 24).pixmap(QSize(24, 24), 1.0)));
        bar.setTheme(2);
        const QPixmap dark = bar.menuButton()->icon().pixmap(QSize(24, 24), 1.0);
        QCOMPARE(pixels(dark), pixels(lineIconIcon(LineIcon::Menu, paperTheme(2).ink, 24).pixmap(QSize(24, 24), 1.0)));
        QVERIFY(pixels(dark) != pixels(light));
    }
};

QTEST_MAIN(TestPicturesAhead)
#include "test_pictures_ahead.moc"
