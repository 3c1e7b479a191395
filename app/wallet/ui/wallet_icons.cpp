/*
 * Draws the wallet's line icons from strokes and filled arrow heads, scaled to whatever box they
 * are given. The painting function fits a centred square into the box and places each shape in
 * tenths of its side, so one set of proportions serves all sizes. The icon function runs the same
 * drawing on a transparent pixmap for use on buttons and labels.
 */
#include "wallet/ui/wallet_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace wallet {
namespace {

// Expects dir to have length 1, since size scales it directly. The base lies size behind the tip
// and reaches 0.6 of size to either side: tip (0,0), direction (1,0) and size 10 give corners
// (-10,6) and (-10,-6).
void arrowHead(QPainter& p, QPointF tip, QPointF dir, qreal size) {
    const QPointF n(-dir.y(), dir.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - dir * size + n * size * 0.6);
    head.lineTo(tip - dir * size - n * size * 0.6);
    head.closeSubpath();
    // Filled with the pen's colour, because the caller has switched the brush off.
    p.fillPath(head, p.pen().color());
}

} // namespace

void paintWalletIcon(QPainter& p, WalletIcon icon, const QRectF& box, const QColor& color) {
    // Paired with the restore() at the end, so the caller's pen, brush and render hints survive.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = qMin(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // The stroke grows with the icon but keeps at least 1.5: a side of 18 gives 1.5, a side of 36
    // gives 3.
    const qreal w = qMax<qreal>(1.5, s / 12);
    QPen pen(color, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    const qreal u = s / 10;
    switch (icon) {
    case WalletIcon::UpCircle:
    case WalletIcon::DownCircle: {
        p.drawEllipse(r.adjusted(u * 0.6, u * 0.6, -u * 0.6, -u * 0.6));
        // Painter y grows downwards, so -1 points up. The shaft stops at 1.4 units, inside the
        // head whose tip is at 2.8, so its round cap does not stick out.
        const qreal sign = icon == WalletIcon::UpCircle ? -1 : 1;
        p.drawLine(c - QPointF(0, 2.6 * u * sign), c + QPointF(0, 1.4 * u * sign));
        arrowHead(p, c + QPointF(0, 2.8 * u * sign), QPointF(0, sign), 1.8 * u);
        break;
    }
    case WalletIcon::Swap:
    case WalletIcon::Exchange: {
        p.drawLine(QPointF(r.left() + 2 * u, c.y() - 2 * u), QPointF(r.right() - 3 * u, c.y() - 2 * u));
        arrowHead(p, QPointF(r.right() - 1.5 * u, c.y() - 2 * u), QPointF(1, 0), 1.8 * u);
        p.drawLine(QPointF(r.right() - 2 * u, c.y() + 2 * u), QPointF(r.left() + 3 * u, c.y() + 2 * u));
        arrowHead(p, QPointF(r.left() + 1.5 * u, c.y() + 2 * u), QPointF(-1, 0), 1.8 * u);
        break;
    }
    case WalletIcon::Repeat:
    case WalletIcon::Refresh: {
        const QRectF arc = r.adjusted(2 * u, 2 * u, -2 * u, -2 * u);
        // The arcs run counter-clockwise from 30 to 180 and from 210 to 360 degrees. The heads sit
        // at their ends, the left one pointing down and the right one up, and the gaps keep the
        // two arrows apart.
        p.drawArc(arc, 30 * 16, 150 * 16);
        p.drawArc(arc, 210 * 16, 150 * 16);
        arrowHead(p, QPointF(arc.left() + 0.1 * u, c.y() + 0.6 * u), QPointF(0, 1), 1.7 * u);
        arrowHead(p, QPointF(arc.right() - 0.1 * u, c.y() - 0.6 * u), QPointF(0, -1), 1.7 * u);
        if (icon == WalletIcon::Repeat)
            p.drawPoint(c);
        break;
    }
    case WalletIcon::Minus:
        p.drawLine(QPointF(r.left() + 2 * u, c.y()), QPointF(r.right() - 2 * u, c.y()));
        break;
    case WalletIcon::Plus:
        p.drawLine(QPointF(r.left() + 2 * u, c.y()), QPointF(r.right() - 2 * u, c.y()));
        p.drawLine(QPointF(c.x(), r.top() + 2 * u), QPointF(c.x(), r.bottom() - 2 * u));
        break;
    case WalletIcon::Chart:
        p.drawLine(QPointF(r.left() + 1.5 * u, r.bottom() - 1.5 * u),
                   QPointF(r.right() - 1.5 * u, r.bottom() - 1.5 * u));
        for (int i = 0; i < 3; ++i) {
            const qreal x = r.left() + (3 + i * 2.2) * u;
            // The three bars rise to 2.5, 4.3 and 6.1 units.
            const qreal h = (2.5 + i * 1.8) * u;
            p.drawLine(QPointF(x, r.bottom() - 2.5 * u), QPointF(x, r.bottom() - 2.5 * u - h));
        }
        break;
    }
    p.restore();
}

QIcon walletIcon(WalletIcon icon, const QColor& color, int size) {
    // Twice the pixels with a device pixel ratio of 2 keeps the icon sharp on dense screens while
    // drawing still uses coordinates from 0 to size. The ratio must be set before the painter
    // starts.
    QPixmap pm(size * 2, size * 2);
    pm.fill(Qt::transparent);
    pm.setDevicePixelRatio(2.0);
    QPainter p(&pm);
    paintWalletIcon(p, icon, QRectF(0, 0, size, size), color);
    p.end();
    return QIcon(pm);
}

} // namespace wallet
