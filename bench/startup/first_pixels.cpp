// first_pixels [--rss-after-ms N] -- COMMAND [ARGS...]
// Starts COMMAND on the X display of $DISPLAY and reports, in milliseconds from the start:
//   map     when its first top-level window (at least 200×200) was mapped
//   pixels  when that window first showed pixels: a patch at its centre that is no longer the black of an
//           Xvfb started with -br (the window's own background is none, so until the program draws, the root's
//           black shows through)
//   rss_kb  the program's resident memory N ms after the first pixels (when asked)
// then stops the program with SIGTERM (SIGKILL after 5 s) by its process id. One line on stdout:
//   map=12.3 pixels=45.6 rss_kb=78901
// Exit code 1 when no window showed pixels within 20 s.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Windows may be gone or not yet viewable when asked about; such errors only mean "not yet".
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

bool drawn(Display* display, Window window, int width, int height) {
    const int size = 16;
    XImage* image =
        XGetImage(display, window, width / 2 - size / 2, height / 2 - size / 2, size, size, AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool any = false;
    for (int y = 0; y < size && !any; ++y)
        for (int x = 0; x < size && !any; ++x)
            any = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return any;
}

void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char** argv) {
    int rssAfterMs = -1;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--rss-after-ms") == 0 && first + 1 < argc)
            rssAfterMs = std::atoi(argv[++first]);
        else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_pixels [--rss-after-ms N] -- COMMAND [ARGS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_pixels: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execvp(argv[first], argv + first);
        std::perror("first_pixels: exec");
        ::_exit(127);
    }

    Window window = 0;
    int width = 0, height = 0;
    double mapMs = -1, pixelsMs = -1;
    while (msSince(start) < 20000 && pixelsMs < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || window)
                continue;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, event.xmap.window, &attributes) || attributes.width < 200 ||
                attributes.height < 200)
                continue;
            window = event.xmap.window;
            width = attributes.width;
            height = attributes.height;
            mapMs = msSince(start);
        }
        if (window && drawn(display, window, width, height)) {
            pixelsMs = msSince(start);
            break;
        }
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "first_pixels: the program ended before it showed a window\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(window ? 200 : 500));
    }
    long rss = -1;
    if (pixelsMs >= 0 && rssAfterMs >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(rssAfterMs));
        rss = residentKb(pid);
    }
    stop(pid);
    XCloseDisplay(display);
    if (pixelsMs < 0) {
        std::fprintf(stderr, "first_pixels: no pixels within 20 s\n");
        return 1;
    }
    std::printf("map=%.1f pixels=%.1f rss_kb=%ld\n", mapMs, pixelsMs, rss);
    return 0;
}
