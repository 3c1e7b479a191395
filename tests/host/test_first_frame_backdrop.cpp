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

// An X server on a free display number, black where no window draws (-br); DISPLAY names it.
bool startXvfb() {
    int n = 160;
    while (n < 220 && (::access(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), F_OK) == 0 ||
                       ::access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0))
        ++n;
    const std::string display = ":" + std::to_string(n);
    g_xvfb = ::fork();
    if (g_xvfb == 0) {
        ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-br", "-nolisten", "tcp",
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 200 && ::access(socket.c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    return ::access(socket.c_str(), F_OK) == 0;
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
