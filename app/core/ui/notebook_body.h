#pragma once

#include "core/ui/paper_theme.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

class QPainter;
class QRectF;
class SpiralBinding;

// The notebook's background as one drawing: its soft shadow, the page with rounded corners and its outline, for a
// notebook occupying `book`.
void paintNotebookBackground(QPainter& painter, const QRectF& book, const PaperTheme& theme);

// The notebook on the desk: page colour, rounded corners (14) and a soft shadow, the spiral binding (46 wide)
// along its left edge and the current spread filling the rest.
class NotebookBody final : public QWidget {
    Q_OBJECT
public:
    static constexpr int radius = 14;
    // Room around the notebook for the shadow and for the binding's wires that stick out on the left.
    static constexpr QMargins shadowMargins{14, 6, 0, 16};

    explicit NotebookBody(QWidget* parent = nullptr);
    void setSpread(QWidget* spread); // the widget shown beside the binding (owned by the caller's layout)
    void setTheme(const PaperTheme& theme);
    SpiralBinding* binding() const { return binding_; }
    QRect notebookRect() const { return rect().marginsRemoved(shadowMargins); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // A part of the background drawn once per size and theme; `rect` in device pixels.
    struct Band {
        QRect rect;
        QPixmap pixmap;
    };

    void placeChildren();
    void drawBands(qreal ratio);

    SpiralBinding* binding_;
    QWidget* spread_ = nullptr;
    PaperTheme theme_;
    // The background is kept as the bands along the edges that hold the shadow, the rounded corners and the outline
    // (some 400 KB); the middle is plain page and filled with its colour (the whole would be ~4 MB).
    std::vector<Band> bands_;
    QRect plainPage_; // device pixels; empty when the page colour is not opaque or the ratio not whole
    qreal bandsRatio_ = 0;
};
