#pragma once

#include "core/ui/palette.h"

#include <QColor>
#include <QRectF>
#include <QVector>
#include <QWidget>

// Where the rings of the binding sit; used by painting and by tests.
struct SpiralRing {
    QPointF holeCentre; // the dark hole, 8 px from the strip's right edge
    double centreY = 0;
};
struct SpiralGeometry {
    static constexpr double stripWidth = 46;
    static constexpr double ringPitch = 34; // one ring per 34 px of height
    static constexpr double ringHeight = 22;
    static constexpr double holeDiameter = 11;
    static constexpr double wireOverhang = 6; // the wire reaches this far outside the strip's left edge

    static int ringCount(double height) { return height > 0 ? int(height / ringPitch) : 0; }
    // The box the ring's wire fills: from wireOverhang outside the strip's left edge to the hole, ringHeight high.
    static QRectF wireBox(const SpiralRing& ring, double stripLeft);
    // Rings spread evenly over the height, in a strip whose left edge is at x = stripLeft.
    static QVector<SpiralRing> rings(double height, double stripLeft = 0);
};

// The spiral binding at the notebook's left edge: a strip in the page colour with rounded left corners and
// the rings. The widget is wireOverhang wider than the strip so the wires can stick out of the notebook.
class SpiralBinding final : public QWidget {
    Q_OBJECT
public:
    explicit SpiralBinding(QWidget* parent = nullptr);
    void setPageColor(const QColor& color);
    int ringCount() const { return SpiralGeometry::ringCount(height()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor page_{palette::cream};
};
