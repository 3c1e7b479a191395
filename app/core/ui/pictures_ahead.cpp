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

// A picture being drawn ahead. Held by the list of the pictures asked for (until finish) and by the claims made on
// it, so a claim can outlive the list and the thread; each has its own lock, which therefore lives as long.
struct Place {
    QString key;
    std::mutex mutex;
    std::condition_variable drawn;
    QImage image;
    bool done = false;
    bool claimed = false; // under the list's lock
    bool taken = false;
};

namespace {

struct Ahead {
    std::mutex mutex; // the list and the places' claimed flags
    std::vector<std::shared_ptr<Place>> pictures;
    std::atomic<int> unclaimed = 0;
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

// The thread: draws the pictures in their order, each handed over as soon as it is drawn. It holds its places, so
// the list may be emptied meanwhile.
void drawAll(std::vector<std::shared_ptr<Place>> places, std::vector<Picture> pictures) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // The format a pixmap with transparent parts is drawn on, filled alike, so the pixels are the same.
        QImage image(pictures[i].size, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pictures[i].devicePixelRatio);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            pictures[i].paint(painter);
        }
        Place& place = *places[i];
        const std::lock_guard lock(place.mutex);
        place.image = std::move(image);
        place.done = true;
        place.drawn.notify_all();
    }
}

} // namespace

Claimed::Claimed(std::shared_ptr<Place> place) : place_(std::move(place)) {}

std::optional<QPixmap> Claimed::take() const {
    std::unique_lock lock(place_->mutex);
    place_->drawn.wait(lock, [&] { return place_->done; });
    if (place_->taken)
        return std::nullopt;
    place_->taken = true;
    QImage image = std::move(place_->image);
    place_->image = QImage();
    lock.unlock();
    return QPixmap::fromImage(std::move(image));
}

bool Claimed::drawn() const {
    const std::lock_guard lock(place_->mutex);
    return place_->done;
}

void start(std::vector<Picture> pictures) {
    finish();
    Ahead& a = ahead();
    std::vector<std::shared_ptr<Place>> places;
    places.reserve(pictures.size());
    for (const Picture& picture : pictures) {
        places.push_back(std::make_shared<Place>());
        places.back()->key = picture.key;
    }
    {
        const std::lock_guard lock(a.mutex);
        a.pictures = places;
        a.unclaimed = int(places.size());
    }
    try {
        a.thread = std::thread(drawAll, std::move(places), std::move(pictures));
    } catch (const std::system_error&) {
        // No thread: every maker draws its own picture.
        const std::lock_guard lock(a.mutex);
        a.pictures.clear();
        a.unclaimed = 0;
    }
}

bool pending() {
    return ahead().unclaimed.load(std::memory_order_relaxed) > 0;
}

std::optional<Claimed> claim(const QString& key) {
    Ahead& a = ahead();
    const std::lock_guard lock(a.mutex);
    for (const std::shared_ptr<Place>& place : a.pictures) {
        if (place->claimed || place->key != key)
            continue;
        place->claimed = true;
        --a.unclaimed;
        return Claimed(place);
    }
    return std::nullopt;
}

std::optional<QPixmap> take(const QString& key) {
    if (std::optional<Claimed> claimed = claim(key))
        return claimed->take();
    return std::nullopt;
}

std::optional<QPixmap> takeIfDrawn(const QString& key) {
    std::optional<Claimed> claimed = claim(key);
    if (!claimed || !claimed->drawn())
        return std::nullopt;
    return claimed->take();
}

int finish() {
    Ahead& a = ahead();
    if (a.thread.joinable())
        a.thread.join();
    const std::lock_guard lock(a.mutex);
    int unclaimed = 0;
    for (const std::shared_ptr<Place>& place : a.pictures)
        unclaimed += place->claimed ? 0 : 1;
    a.pictures.clear();
    a.unclaimed = 0;
    return unclaimed;
}

} // namespace pictures_ahead
