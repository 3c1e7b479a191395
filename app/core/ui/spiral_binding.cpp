/*
 * Works out where the notebook's rings sit and paints them over a strip in the page colour.
 * Painting takes ring centres and wire boxes from the static geometry functions, so other callers
 * of those get the same places for the same height and strip edge. Positions are computed afresh
 * from the current height at each paint; the page colour is the only state kept.
 */
#include "core/ui/spiral_binding.h"

#include "core/ui/palette.h"
#include "core/ui/row_pieces.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

// A height of 100 gives 2 rings with a pitch of 50, centred at 25 and 75. The pitch never falls
// below 34, so rings 22 high stay at least 12 apart. Below 34 there are no rings, and the early
// return avoids dividing by zero.
QVector<SpiralRing> SpiralGeometry::rings(double height, double stripLeft) {
    QVector<SpiralRing> out;
    const int count = ringCount(height);
    if (count == 0)
        return out;
    const double pitch = height / count;
    // With the strip at x = 6, as when painting, this is 6 + 46 - 8 - 5.5 = 38.5.
    const double holeX = stripLeft + stripWidth - 8 - holeDiameter / 2;
    for (int i = 0; i < count; ++i) {
        const double y = pitch * (i + 0.5);
        out.push_back({QPointF(holeX, y), y});
    }
    return out;
}

QRectF SpiralGeometry::wireBox(const SpiralRing& ring, double stripLeft) {
    const double left = stripLeft - wireOverhang;
    return {left, ring.centreY - ringHeight / 2, ring.holeCentre.x() - left, ringHeight};
}

SpiralBinding::SpiralBinding(QWidget* parent) : QWidget(parent) {
    setFixedWidth(int(SpiralGeometry::stripWidth + SpiralGeometry::wireOverhang));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SpiralBinding::setPageColor(const QColor& color) {
    if (color == page_)
        return;
    page_ = color;
    update();
}

void SpiralBinding::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double left = SpiralGeometry::wireOverhang;
    const QRectF strip(left, 0, SpiralGeometry::stripWidth, height());

    // The strip: page colour, rounded on the left like the notebook's cover, a faint shade toward the pages.
    QPainterPath path;
    // The extra 14 px push the right-hand rounded corners past the strip, where the intersection
    // cuts them off and leaves a straight right edge.
    path.addRoundedRect(strip.adjusted(0, 0, 14, 0), 14, 14);
    QPainterPath clip;
    clip.addRect(strip);
    const QPainterPath stripShape = path.intersected(clip);
    QLinearGradient edge(strip.right() - 10, 0, strip.right(), 0);
    edge.setColorAt(0, QColor(0, 0, 0, 0));
    edge.setColorAt(1, QColor(0, 0, 0, page_.lightness() < 90 ? 60 : 22));
    fillInRowPieces(p, QRectF(rect()), [&] {
        p.fillPath(stripShape, page_);
        p.fillRect(QRectF(strip.right() - 10, 0, 10, height()), edge);
    });

    const double r = SpiralGeometry::holeDiameter / 2;
    constexpr double wire = 4.4;
    for (const SpiralRing& ring : SpiralGeometry::rings(height(), left)) {
        const QPointF c = ring.holeCentre;
        // The wire: two metal bars, at the top and the bottom of the ring's height, from outside the strip's
        // left edge to the hole, where they bend in.
        const QRectF box = SpiralGeometry::wireBox(ring, left);
        for (const double y : {box.top() + wire / 2, box.bottom() - wire / 2}) {
            // Each bar ends 2.75 from the hole's centre. With the round cap's 2.2 that makes 4.95,
            // inside the radius of 5.5, so the hole drawn later hides the tip.
            const double end = y < c.y() ? c.y() - r / 2 : c.y() + r / 2;
            QPainterPath bar;
            bar.moveTo(box.left() + wire / 2, y);
            bar.lineTo(c.x() - 10, y);
            bar.quadTo(c.x() - 4, y, c.x(), end);
            QLinearGradient metal(0, y - wire / 2, 0, y + wire / 2);
            metal.setColorAt(0, palette::metalLight);
            metal.setColorAt(0.5, palette::metalMid);
            metal.setColorAt(1, palette::metalDark);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QBrush(metal), wire, Qt::SolidLine, Qt::RoundCap));
            p.drawPath(bar);
        }

        // Hole with a small shadow below it, over the wire's ends.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawEllipse(c + QPointF(0.6, 1.2), r + 0.8, r + 0.8);
        p.setBrush(palette::ringHole);
        p.drawEllipse(c, r, r);
    }
}
