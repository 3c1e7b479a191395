/*
 * Draws the line icons of the account screens onto transparent pixmaps with QPainter.
 * accountIconPixmap prepares the pixmap and the scale, so that paint can work in fixed coordinates
 * from 0 to 24 whatever the requested size. paint sets one round-capped pen, 2 units wide, and
 * strokes the chosen icon, using cloud and arrowHead for shapes that more than one icon needs.
 * Nothing is cached: each call paints a new pixmap.
 */
#include "account/ui/account_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Runs clockwise from the base: arcTo takes degrees counter-clockwise from three o'clock, so the
// negative sweeps turn clockwise. The left lobe goes from its bottom (6, 18) to its top (6, 10),
// the large arc spans 160 down to 10 degrees, and the right lobe ends at (18, 18). arcTo joins the
// pieces with straight lines, and closing the path draws the base.
QPainterPath cloud() {
    QPainterPath path;
    path.moveTo(7, 18);
    path.arcTo(QRectF(2, 10, 8, 8), 270, -180);
    path.arcTo(QRectF(6, 5, 11, 11), 160, -150);
    path.arcTo(QRectF(14, 10, 8, 8), 90, -180);
    path.closeSubpath();
    return path;
}

void arrowHead(QPainter& p, QPointF tip, QPointF a, QPointF b) {
    QPainterPath head;
    head.moveTo(a);
    head.lineTo(tip);
    head.lineTo(b);
    p.drawPath(head);
}

void paint(QPainter& p, AccountIcon icon, const QColor& color) {
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case AccountIcon::AtSign: {
        p.drawEllipse(QPointF(12, 12), 3.5, 3.5);
        QPainterPath ring;
        ring.moveTo(15.5, 9);
        ring.lineTo(15.5, 13.5);
        // Starts at the left of the small circle, (15.5, 13), and passes under it to (20.5, 13);
        // the next arc begins at (21, 12) and goes 300 degrees counter-clockwise, which leaves the
        // ring open at the lower right.
        ring.arcTo(QRectF(15.5, 10.5, 5, 5), 180, 180);
        ring.arcTo(QRectF(3, 3, 18, 18), 0, 300);
        p.drawPath(ring);
        break;
    }
    case AccountIcon::Pin:
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 3, 3);
        // The frame is stroked before the brush is set; in the other order it would be filled and
        // hide the dots.
        p.setBrush(color);
        for (double x : {7.5, 12.0, 16.5})
            p.drawEllipse(QPointF(x, 12), 1.3, 1.3);
        break;
    case AccountIcon::Badge:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        p.drawEllipse(QPointF(8.5, 11), 2.2, 2.2);
        p.drawLine(QPointF(5.5, 16.5), QPointF(11.5, 16.5));
        p.drawLine(QPointF(14, 10), QPointF(18, 10));
        p.drawLine(QPointF(14, 14), QPointF(18, 14));
        break;
    case AccountIcon::Laptop:
        p.drawRoundedRect(QRectF(5, 5, 14, 10), 1.5, 1.5);
        p.drawLine(QPointF(2.5, 18.5), QPointF(21.5, 18.5));
        break;
    case AccountIcon::Copy:
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 16), QPointF(4, 16), QPointF(4, 3), QPointF(15, 3), QPointF(15, 5)}));
        break;
    case AccountIcon::Restore:
        // drawArc counts in sixteenths of a degree, unlike arcTo. From 120 degrees over 300 it
        // ends at 60, leaving the gap at the top; the arrow tip (8, 5.1) sits on the arc's start.
        p.drawArc(QRectF(4, 4, 16, 16), 120 * 16, 300 * 16);
        arrowHead(p, QPointF(8, 5.1), QPointF(4.2, 3.6), QPointF(6.8, 8.8));
        p.drawLine(QPointF(12, 8.5), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(14.5, 14));
        break;
    case AccountIcon::CloudDone:
        p.drawPath(cloud());
        p.drawPolyline(QPolygonF({QPointF(9, 13), QPointF(11, 15), QPointF(15, 11)}));
        break;
    case AccountIcon::CloudOff:
        p.drawPath(cloud());
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case AccountIcon::ErrorOutline:
        p.drawEllipse(QPointF(12, 12), 9, 9);
        p.drawLine(QPointF(12, 7), QPointF(12, 13));
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 16.5), 0.6, 0.6);
        break;
    case AccountIcon::SyncArrows:
        // Two arcs of 150 degrees leave gaps of 30. The arrow tips lie at the starts, 30 and 210
        // degrees on a radius of 8: about (18.9, 8) and (5.1, 16).
        p.drawArc(QRectF(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(QRectF(4, 4, 16, 16), 210 * 16, 150 * 16);
        arrowHead(p, QPointF(18.9, 8), QPointF(15.5, 7.8), QPointF(19.4, 4.5));
        arrowHead(p, QPointF(5.1, 16), QPointF(8.5, 16.2), QPointF(4.6, 19.5));
        break;
    }
}

} // namespace

// `size` is in logical pixels: 22 at ratio 2.0 gives a bitmap of 44 by 44 that still lays out as
// 22. The ratio is set before the painter opens, so the painter already works in logical units and
// the scale needs only size / 24.
QPixmap accountIconPixmap(AccountIcon icon, const QColor& color, int size, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new QPixmap has undefined content, so it must be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    paint(p, icon, color);
    return pixmap;
}
