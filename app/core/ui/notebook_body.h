#pragma once

#include "core/ui/paper_theme.h"

#include <QPixmap>
#include <QWidget>

class SpiralBinding;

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
    void placeChildren();
    void paintBackground(QPainter& painter);

    SpiralBinding* binding_;
    QWidget* spread_ = nullptr;
    PaperTheme theme_;
    QPixmap background_; // shadow and page, drawn once per size and theme
};
