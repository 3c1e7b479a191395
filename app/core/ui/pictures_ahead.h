#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

// Small pictures the first frame shows (the header's line icons), drawn on a thread of its own while the main
// thread starts the app: painting into an image is safe on any thread. Each picture is named by a key its maker
// builds from what it draws. The maker claims the picture drawn ahead under its key without waiting, and takes it
// when it needs its pixels (waiting for the thread only if that one is still drawing it then); it draws the picture
// itself when none was asked for, so a picture is the same either way.
namespace pictures_ahead {

struct Picture {
    QString key;
    QSize size; // device pixels
    qreal devicePixelRatio = 1.0;
    std::function<void(QPainter&)> paint; // on a transparent image of that size and pixel ratio
};

struct Place;

// One picture drawn ahead, claimed by its maker. Copies share the picture, which is taken once: a later take gets
// nothing. The picture is freed when taken, or with the last copy.
class Claimed {
public:
    explicit Claimed(std::shared_ptr<Place> place);
    // The picture, waiting for the thread if it is still being drawn; nothing once taken. On the main thread.
    std::optional<QPixmap> take() const;
    // Whether the thread has drawn it (take then does not wait).
    bool drawn() const;

private:
    std::shared_ptr<Place> place_;
};

// Starts drawing the pictures in their order, on a thread of its own. Pictures asked for before are forgotten.
void start(std::vector<Picture> pictures);
// Whether any picture drawn ahead waits to be claimed: makers build their keys only then.
bool pending();
// The picture drawn ahead under this key, once, without waiting for it to be drawn; nothing when none was asked for,
// or it was claimed already.
std::optional<Claimed> claim(const QString& key);
// The picture drawn ahead under this key, once (claimed and taken at once, waiting for it if needed).
std::optional<QPixmap> take(const QString& key);
// The same without waiting: nothing when the thread has not drawn it yet, and the picture is then forgotten (its
// maker draws it in the meantime).
std::optional<QPixmap> takeIfDrawn(const QString& key);
// Waits for the thread and forgets the pictures not claimed; returns how many those were. Claimed pictures stay
// with their makers until taken.
int finish();

} // namespace pictures_ahead
