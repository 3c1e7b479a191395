#pragma once

#include <QPixmap>
#include <QWidget>

// The app's logo (assets/images/logo.png) as a square of the given size, cropped to fill, with corners
// rounded by 0.22 x size.
class ApprovedNotebookLogo final : public QWidget {
    Q_OBJECT
public:
    explicit ApprovedNotebookLogo(int size, QWidget* parent = nullptr);
    // Starts reading the image on a thread of its own (the file is large and its pixels take a while to decode),
    // so it is ready when the first frame is drawn. Call once the assets folder is known (AppContext).
    static void startLoading();
    // The image, read from the assets folder the engine context names (AppContext), else from "data/assets"
    // beside the executable; empty if it is missing. Decoded on each call: nothing keeps it.
    static QImage image();
    // The logo drawn square and rounded at the given size (device-independent pixels). Drawn once per size and
    // pixel ratio, together with the sizes of the other logos made so far; the first drawing uses the image
    // startLoading decoded, later ones decode the file again.
    static QPixmap rounded(int size, qreal devicePixelRatio = 1.0);
    // Counts a logo of this size as made, for a view that makes its logo later (when first shown): its size is
    // drawn with the others from the decoding made ahead, and the file is not decoded again for it.
    static void willShow(int size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
};
