#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

// Small pictures the first frame shows (the header's line icons), drawn on a thread of its own while the main
// thread starts the app: painting into an image is safe on any thread. Each picture is named by a key its maker
// builds from what it draws. The maker takes the picture drawn ahead under its key, waiting for the thread if that
// one is still being drawn, and draws it itself when none was asked for, so a picture is the same either way.
namespace pictures_ahead {

struct Picture {
    QString key;
    QSize size; // device pixels
    qreal devicePixelRatio = 1.0;
    std::function<void(QPainter&)> paint; // on a transparent image of that size and pixel ratio
};

// Starts drawing the pictures in their order, on a thread of its own. Pictures asked for before are forgotten.
void start(std::vector<Picture> pictures);
// Whether any picture drawn ahead waits to be taken: makers build their keys only then.
bool pending();
// The picture drawn ahead under this key, once; nothing when none was asked for, or it was taken already.
std::optional<QPixmap> take(const QString& key);
// Waits for the thread and forgets the pictures not taken; returns how many those were.
int finish();

} // namespace pictures_ahead
