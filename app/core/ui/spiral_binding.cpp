#include "core/ui/spiral_binding.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

QVector<SpiralRing> SpiralGeometry::rings(double height, double stripLeft) {
    QVector<SpiralRing> out;
    const int count = ringCount(height);
    if (count == 0)
        return out;
    const double pitch = height / count;
    const double holeX = stripLeft + stripWidth - 8 - holeDiameter / 2;
    for (int i = 0; i < count; ++i) {
        const double y = pitch * (i + 0.5);
        out.push_back({QPointF(holeX, y), y});
    }
    return out;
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
    path.addRoundedRect(strip.adjusted(0, 0, 14, 0), 14, 14);
    QPainterPath clip;
    clip.addRect(strip);
    p.fillPath(path.intersected(clip), page_);
    QLinearGradient edge(strip.right() - 10, 0, strip.right(), 0);
    edge.setColorAt(0, QColor(0, 0, 0, 0));
    edge.setColorAt(1, QColor(0, 0, 0, page_.lightness() < 90 ? 60 : 22));
    p.fillRect(QRectF(strip.right() - 10, 0, 10, height()), edge);

    const double r = SpiralGeometry::holeDiameter / 2;
    for (const SpiralRing& ring : SpiralGeometry::rings(height(), left)) {
        const QPointF c = ring.holeCentre;
        // Hole with a small shadow below it.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 45));
        p.drawEllipse(c + QPointF(0.6, 1.2), r + 0.8, r + 0.8);
        p.setBrush(QColor(0x4A, 0x45, 0x3E));
        p.drawEllipse(c, r, r);

        // Wire: two metal bars from outside the strip to the hole, one above and one below its centre.
        for (double dy : {-2.6, 2.6}) {
            const QRectF bar(0, c.y() + dy - 2.2, c.x() - 0, 4.4);
            QLinearGradient metal(0, bar.top(), 0, bar.bottom());
            metal.setColorAt(0, QColor(0xE6, 0xE4, 0xE0));
            metal.setColorAt(0.5, QColor(0xA8, 0xA4, 0x9D));
            metal.setColorAt(1, QColor(0x6E, 0x6A, 0x64));
            p.setBrush(metal);
            p.drawRoundedRect(bar, 2.2, 2.2);
        }
    }
}
