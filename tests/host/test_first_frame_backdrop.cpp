// The first frame's picture on a real X server (an Xvfb this test starts and stops): once set, the window shows it
// from the instant it is mapped, before the program paints anything; once cleared, a new map shows it no more.

#include "platform/first_frame_backdrop.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

pid_t g_xvfb = -1;

// An X server on a display number it picks itself (-displayfd writes it once the server is ready, so two test
// runs at once never share one), black where no window draws (-br); DISPLAY names it.
bool startXvfb() {
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    g_xvfb = ::fork();
    if (g_xvfb == 0) {
        ::close(ready[0]);
        const std::string fd = std::to_string(ready[1]);
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-br", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    std::string number;
    char c = 0;
    while (::read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(ready[0]);
    if (number.empty())
        return false;
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
}

void stopXvfb() {
    if (g_xvfb > 0) {
        ::kill(g_xvfb, SIGTERM);
        ::waitpid(g_xvfb, nullptr, 0);
    }
}

xcb_connection_t* connection() {
    return qApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

quint32 rowColour(int y) {
    return 0xFF000000u | quint32((y * 7) & 0xFF) << 16 | quint32((y / 37) & 0xFF) << 8 | 0x40;
}

// Maps the window behind Qt's back (no event is processed, so nothing is painted) and waits until the server
// shows it.
void mapBehindQt(xcb_window_t window) {
    xcb_connection_t* c = connection();
    xcb_map_window(c, window);
    xcb_flush(c);
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

quint32 pixelAt(xcb_window_t window, QPoint at) {
    xcb_connection_t* c = connection();
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(at.x()), std::int16_t(at.y()), 1, 1, ~0u),
            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return 0xdeadbeef;
    quint32 pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xFFFFFF;
}

quint32 centreAfterMap(xcb_window_t window, QSize size) {
    mapBehindQt(window);
    return pixelAt(window, QPoint(size.width() / 2, size.height() / 2));
}

// A frame whose every row has a colour of its own, so a row sent to the wrong place shows.
QImage rowColouredFrame(QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.setPixel(x, y, rowColour(y));
    return frame;
}

} // namespace

class TestFirstFrameBackdrop : public QObject {
    Q_OBJECT
private slots:
    void windowShowsTheFrameFromItsMapUntilCleared() {
        QWidget window;
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(40, 40, 240, 160);
        QImage frame(window.size(), QImage::Format_RGB32);
        frame.fill(QColor(0xC8, 0x1E, 0x28));
        QVERIFY(first_frame_backdrop::set(window, frame));
        const auto id = static_cast<xcb_window_t>(window.winId());
        QCOMPARE(centreAfterMap(id, window.size()), quint32(0xC81E28));

        xcb_unmap_window(connection(), id);
        first_frame_backdrop::clear(window);
        QCOMPARE(centreAfterMap(id, window.size()), quint32(0)); // the server's black: no picture any more
        first_frame_backdrop::clear(window);                     // a second time does nothing
    }

    // A window larger than one request's share of pixels gets its picture in strips; made ahead at its size, at
    // another size (replaced) or not at all, every row lands in its place.
    void largePictureArrivesWholeWhetherPreparedOrNot_data() {
        QTest::addColumn<QSize>("prepared");
        QTest::newRow("not prepared") << QSize();
        QTest::newRow("prepared at its size") << QSize(700, 500);
        QTest::newRow("prepared at another size") << QSize(300, 200);
    }
    void largePictureArrivesWholeWhetherPreparedOrNot() {
        QFETCH(QSize, prepared);
        QWidget window;
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(20, 20, 700, 500); // 1.4 MB of pixels: many strips
        if (prepared.isValid())
            first_frame_backdrop::prepare(window, prepared);
        QVERIFY(first_frame_backdrop::set(window, rowColouredFrame(window.size())));
        const auto id = static_cast<xcb_window_t>(window.winId());
        mapBehindQt(id);
        for (const int y : {0, 1, 93, 94, 250, 498, 499})
            for (const int x : {0, 350, 699})
                QCOMPARE(pixelAt(id, QPoint(x, y)), rowColour(y) & 0xFFFFFF);
        xcb_unmap_window(connection(), id);
        first_frame_backdrop::clear(window);
    }

    // A picture made ahead and never set is freed by clear(); the window keeps no background.
    void preparedPictureNeverSetIsDropped() {
        QWidget window;
        window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        window.setGeometry(40, 40, 240, 160);
        first_frame_backdrop::prepare(window, window.size());
        first_frame_backdrop::clear(window);
        QCOMPARE(centreAfterMap(static_cast<xcb_window_t>(window.winId()), window.size()), quint32(0));
        QVERIFY(!first_frame_backdrop::set(window, QImage())); // nothing to show: no picture either
    }
};

int main(int argc, char** argv) {
    if (!startXvfb()) {
        stopXvfb();
        std::fprintf(stderr, "no Xvfb (scripts/setup installs it)\n");
        return 1;
    }
    int rc = 0;
    {
        QApplication app(argc, argv);
        TestFirstFrameBackdrop test;
        rc = QTest::qExec(&test, argc, argv);
    }
    stopXvfb();
    return rc;
}

#include "test_first_frame_backdrop.moc"
