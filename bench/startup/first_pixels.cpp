// first_pixels [--rss-after-ms N] -- COMMAND [ARGS...]
// Starts COMMAND on the X display of $DISPLAY and reports, in milliseconds from the start:
//   map     when its first top-level window (at least 200×200) was mapped
//   pixels  when that window first showed pixels: a patch at its centre that is no longer the black of an
//           Xvfb started with -br (the window's own background is none, so until the program draws, the root's
//           black shows through)
//   put     when the program first put a frame's image to the X server (a core PutImage or an MIT-SHM ShmPutImage
//           at least 200 pixels wide, to a window or a pixmap), seen through the RECORD extension; -1 when none
//           was seen (or the server has no RECORD)
//   rss_kb  the program's resident memory N ms after the first pixels (when asked)
// then stops the program with SIGTERM (SIGKILL after 5 s) by its process id. One line on stdout:
//   map=12.3 pixels=45.6 put=40.1 rss_kb=78901
// Exit code 1 when no window showed pixels within 20 s.

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/record.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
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

// Watches the X server for the first image a client connecting after it started puts (the program's connections;
// this program's own were made before). RECORD hands each such request to a connection of its own, read on a thread
// of its own; the watch ends at the first one, so the images that follow are not copied to it.
class FirstImageWatch {
public:
    FirstImageWatch() {
        control_ = XOpenDisplay(nullptr);
        data_ = XOpenDisplay(nullptr);
        int major = 0, minor = 0;
        if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor))
            return;
        int shmOpcode = 0, event = 0, error = 0;
        const bool shm = XQueryExtension(control_, "MIT-SHM", &shmOpcode, &event, &error);
        XRecordRange* core = XRecordAllocRange();
        XRecordRange* shmPut = XRecordAllocRange();
        if (!core || !shmPut)
            return;
        core->core_requests.first = core->core_requests.last = X_PutImage;
        XRecordRange* ranges[2] = {core, shmPut};
        if (shm) {
            shmPutOpcode_ = shmOpcode;
            shmPut->ext_requests.ext_major.first = shmPut->ext_requests.ext_major.last = std::uint8_t(shmOpcode);
            shmPut->ext_requests.ext_minor.first = shmPut->ext_requests.ext_minor.last = kShmPutImage;
        }
        XRecordClientSpec clients = XRecordFutureClients;
        context_ = XRecordCreateContext(control_, 0, &clients, 1, ranges, shm ? 2 : 1);
        XFree(core);
        XFree(shmPut);
        XSync(control_, False);
        if (!context_)
            return;
        // The context is live once the data connection's thread has enabled it: the program starts after that.
        thread_ = std::thread([this] {
            XRecordEnableContext(data_, context_, &FirstImageWatch::intercepted, reinterpret_cast<XPointer>(this));
        });
        const Clock::time_point asked = Clock::now();
        while (!enabled_.load() && msSince(asked) < 5000)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

    ~FirstImageWatch() {
        if (thread_.joinable()) {
            stopWatching();
            thread_.join();
        }
        if (context_)
            XRecordFreeContext(control_, context_);
        if (data_)
            XCloseDisplay(data_);
        if (control_)
            XCloseDisplay(control_);
    }

    // When the first image came, in milliseconds after start; -1 when none came (or the server cannot tell).
    double firstImageMs(Clock::time_point start) const {
        const Clock::rep at = first_.load();
        return at == 0
                   ? -1
                   : std::chrono::duration<double, std::milli>(Clock::time_point(Clock::duration(at)) - start).count();
    }

private:
    static constexpr int kShmPutImage = 3;
    static constexpr unsigned kFrameWidth = 200;

    static void intercepted(XPointer self, XRecordInterceptData* data) {
        auto* watch = reinterpret_cast<FirstImageWatch*>(self);
        if (data->category == XRecordStartOfData) {
            watch->enabled_ = true;
        } else if (data->category == XRecordFromClient && data->data_len > 0 && watch->first_.load() == 0) {
            if (watch->isFrameImage(data->data, data->data_len * 4)) {
                watch->first_ = Clock::now().time_since_epoch().count();
                watch->stopWatching();
            }
        }
        XRecordFreeData(data);
    }

    // A request that puts an image at least as wide as a window (200 pixels; Qt's cursor and icon are smaller). A
    // frame may come in strips of a few rows, so its height is not asked.
    bool isFrameImage(const unsigned char* request, std::size_t length) const {
        const auto u16 = [request](std::size_t at) { return unsigned(request[at] | request[at + 1] << 8); };
        if (request[0] == X_PutImage && length >= sizeof(xPutImageReq))
            return u16(offsetof(xPutImageReq, width)) >= kFrameWidth;
        if (shmPutOpcode_ && request[0] == shmPutOpcode_ && request[1] == kShmPutImage && length >= 24)
            return u16(20) >= kFrameWidth; // ShmPutImage's source width
        return false;
    }

    void stopWatching() {
        if (!stopped_.exchange(true)) {
            XRecordDisableContext(control_, context_);
            XFlush(control_);
        }
    }

    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    int shmPutOpcode_ = 0;
    std::thread thread_;
    std::atomic<bool> enabled_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<Clock::rep> first_{0};
};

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
    XInitThreads(); // the image watch reads its connection on a thread of its own
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_pixels: no X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);
    FirstImageWatch imageWatch;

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
    const double putMs = imageWatch.firstImageMs(start);
    XCloseDisplay(display);
    if (pixelsMs < 0) {
        std::fprintf(stderr, "first_pixels: no pixels within 20 s\n");
        return 1;
    }
    std::printf("map=%.1f pixels=%.1f put=%.1f rss_kb=%ld\n", mapMs, pixelsMs, putMs, rss);
    return 0;
}
