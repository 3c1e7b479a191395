// The first frame's picture on a real X server (an Xvfb this test starts and stops): once set, the window shows it
// from the instant it is mapped, before the program paints anything; once cleared, a new map shows it no more.

#include "platform/first_frame_backdrop.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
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

// Maps the window behind Qt's back (no event is processed, so nothing is painted) and reads its centre once the
// server shows it.
quint32 centreAfterMap(xcb_window_t window, QSize size) {
    xcb_connection_t* c = connection();
    xcb_map_window(c, window);
    xcb_flush(c);
    for (int i = 0; i < 200; ++i) {
        std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &std::free);
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, std::int16_t(size.width() / 2),
                                          std::int16_t(size.height() / 2), 1, 1, ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 4)
        return 0xdeadbeef;
    quint32 pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image.get()), 4);
    return pixel & 0xFFFFFF;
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
