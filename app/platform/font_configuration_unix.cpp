#include "platform/font_configuration.h"

#include <fontconfig/fontconfig.h>

#include <future>
#include <mutex>

namespace platform {

namespace {

struct Loading {
    std::mutex mutex;
    std::shared_future<void> done;
};

Loading& loading() {
    static Loading l;
    return l;
}

} // namespace

void loadFontConfigurationAhead() {
    Loading& l = loading();
    const std::lock_guard lock(l.mutex);
    if (l.done.valid())
        return;
    // fontconfig sets up its configuration once, safely from any thread; whoever asks later gets the one read here.
    l.done = std::async(std::launch::async, [] { FcInit(); }).share();
}

void waitForFontConfiguration() {
    Loading& l = loading();
    std::shared_future<void> done;
    {
        const std::lock_guard lock(l.mutex);
        done = l.done;
    }
    if (done.valid())
        done.wait();
}

} // namespace platform
