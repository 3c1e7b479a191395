#include "core/ui/pictures_ahead.h"

#include <QImage>
#include <QPainter>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

namespace pictures_ahead {

namespace {

struct Drawn {
    QString key;
    QImage image;
    bool done = false;
    bool taken = false;
};

struct Ahead {
    std::mutex mutex;
    std::condition_variable drawn;
    std::vector<Drawn> pictures; // sized before the thread starts, so its places never move
    std::atomic<int> untaken = 0;
    std::thread thread;

    ~Ahead() {
        if (thread.joinable())
            thread.join();
    }
};

Ahead& ahead() {
    static Ahead instance;
    return instance;
}

// The thread: draws the pictures in their order, each handed over as soon as it is drawn.
void drawAll(Ahead& a, std::vector<Picture> pictures) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // The format a pixmap with transparent parts is drawn on, filled alike, so the pixels are the same.
        QImage image(pictures[i].size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pictures[i].devicePixelRatio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            pictures[i].paint(painter);
        }
        const std::lock_guard lock(a.mutex);
        a.pictures[i].image = std::move(image);
        a.pictures[i].done = true;
        a.drawn.notify_all();
    }
}

} // namespace

void start(std::vector<Picture> pictures) {
    finish();
    Ahead& a = ahead();
    {
        const std::lock_guard lock(a.mutex);
        a.pictures.resize(pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i)
            a.pictures[i].key = pictures[i].key;
        a.untaken = int(pictures.size());
    }
    try {
        a.thread = std::thread(drawAll, std::ref(a), std::move(pictures));
    } catch (const std::system_error&) {
        // No thread: every maker draws its own picture.
        const std::lock_guard lock(a.mutex);
        a.pictures.clear();
        a.untaken = 0;
    }
}

bool pending() {
    return ahead().untaken.load(std::memory_order_relaxed) > 0;
}

std::optional<QPixmap> take(const QString& key) {
    Ahead& a = ahead();
    std::unique_lock lock(a.mutex);
    for (Drawn& picture : a.pictures) {
        if (picture.taken || picture.key != key)
            continue;
        a.drawn.wait(lock, [&] { return picture.done; });
        picture.taken = true;
        --a.untaken;
        QImage image = std::move(picture.image);
        picture.image = QImage();
        lock.unlock();
        return QPixmap::fromImage(std::move(image));
    }
    return std::nullopt;
}

int finish() {
    Ahead& a = ahead();
    if (a.thread.joinable())
        a.thread.join();
    const std::lock_guard lock(a.mutex);
    int untaken = 0;
    for (const Drawn& picture : a.pictures)
        untaken += picture.taken ? 0 : 1;
    a.pictures.clear();
    a.untaken = 0;
    return untaken;
}

} // namespace pictures_ahead
