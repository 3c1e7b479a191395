/*
 * Draws the planner's line icons from points given as fractions of a box, so one set of shapes
 * serves every size. paintPlannerIcon sets a common pen, draws the chosen shape and gives the
 * painter back as it was; the pixmap and icon functions wrap it for widgets that need an image.
 * Only Send and ChevronAlong depend on the direction.
 */
#include "planner/ui/planner_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Uses the caller's pen and brush, so the brush must be off for an open frame. In a 20-px box the
// body spans x 2.4 to 17.6 and starts at y 4; the two rings run from y 2 to 5.6, across its upper
// edge.
void calendarFrame(QPainter& p, const QRectF& b) {
    const QRectF body(b.left() + b.width() * 0.12, b.top() + b.height() * 0.2, b.width() * 0.76, b.height() * 0.68);
    p.drawRoundedRect(body, b.width() * 0.08, b.width() * 0.08);
    const double bar = body.top() + body.height() * 0.28;
    p.drawLine(QPointF(body.left(), bar), QPointF(body.right(), bar));
    p.drawLine(QPointF(b.left() + b.width() * 0.32, b.top() + b.height() * 0.1),
               QPointF(b.left() + b.width() * 0.32, b.top() + b.height() * 0.28));
    p.drawLine(QPointF(b.left() + b.width() * 0.68, b.top() + b.height() * 0.1),
               QPointF(b.left() + b.width() * 0.68, b.top() + b.height() * 0.28));
}

// Turns fractions into a point of the box: 0.5, 0.5 is its centre.
QPointF at(const QRectF& b, double x, double y) {
    return {b.left() + b.width() * x, b.top() + b.height() * y};
}

} // namespace

void paintPlannerIcon(QPainter& p, PlannerIcon icon, const QRectF& b, const QColor& color,
                      Qt::LayoutDirection direction) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the box, 1.8 for 20 px, but stays at 1.4 below about 15.6 px so small
    // icons remain readable.
    QPen pen(color, std::max(1.4, b.width() * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case PlannerIcon::Calendar:
        calendarFrame(p, b);
        // Filled only after the frame is drawn, or the frame would be filled too. Without a pen
        // the dots keep their exact radius.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        for (double x : {0.32, 0.5, 0.68})
            p.drawEllipse(at(b, x, 0.66), b.width() * 0.045, b.width() * 0.045);
        break;
    case PlannerIcon::CalendarCheck:
        calendarFrame(p, b);
        p.drawPolyline(QPolygonF{at(b, 0.34, 0.64), at(b, 0.46, 0.75), at(b, 0.67, 0.55)});
        break;
    case PlannerIcon::CalendarBusy:
        calendarFrame(p, b);
        p.drawLine(at(b, 0.38, 0.52), at(b, 0.62, 0.76));
        p.drawLine(at(b, 0.62, 0.52), at(b, 0.38, 0.76));
        break;
    case PlannerIcon::ListAdd:
        // The lowest line stops at 0.45 to leave room for the plus, whose left arm starts at 0.56.
        for (double y : {0.28, 0.5, 0.72})
            p.drawLine(at(b, 0.12, y), at(b, y > 0.6 ? 0.45 : 0.62, y));
        p.drawLine(at(b, 0.72, 0.58), at(b, 0.72, 0.9));
        p.drawLine(at(b, 0.56, 0.74), at(b, 0.88, 0.74));
        break;
    case PlannerIcon::Send: {
        QPolygonF arrow{at(b, 0.12, 0.16), at(b, 0.9, 0.5), at(b, 0.12, 0.84), at(b, 0.24, 0.5)};
        // Mirrors each point about the box's middle: in a box from 0 to 20 the tip at 18 moves to
        // 2.
        if (direction == Qt::RightToLeft)
            for (QPointF& pt : arrow)
                pt.setX(b.left() + b.right() - pt.x());
        p.setBrush(color);
        p.drawPolygon(arrow);
        break;
    }
    case PlannerIcon::Plus:
        p.drawLine(at(b, 0.5, 0.2), at(b, 0.5, 0.8));
        p.drawLine(at(b, 0.2, 0.5), at(b, 0.8, 0.5));
        break;
    case PlannerIcon::CheckCircle:
        p.drawEllipse(QRectF(at(b, 0.12, 0.12), at(b, 0.88, 0.88)));
        p.drawPolyline(QPolygonF{at(b, 0.32, 0.52), at(b, 0.45, 0.65), at(b, 0.68, 0.4)});
        break;
    case PlannerIcon::Undo: {
        // The curve starts at the corner of the arrowhead drawn below, so the two join.
        QPainterPath path(at(b, 0.3, 0.42));
        path.cubicTo(at(b, 0.5, 0.26), at(b, 0.9, 0.3), at(b, 0.82, 0.62));
        path.cubicTo(at(b, 0.76, 0.8), at(b, 0.58, 0.82), at(b, 0.46, 0.8));
        p.drawPath(path);
        p.drawPolyline(QPolygonF{at(b, 0.3, 0.22), at(b, 0.3, 0.42), at(b, 0.5, 0.44)});
        break;
    }
    case PlannerIcon::Repeat:
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The arcs
        // cover 30 to 180 and 210 to 360 degrees, leaving two gaps beside the arrowheads.
        p.drawArc(QRectF(at(b, 0.16, 0.16), at(b, 0.84, 0.84)), 30 * 16, 150 * 16);
        p.drawArc(QRectF(at(b, 0.16, 0.16), at(b, 0.84, 0.84)), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF{at(b, 0.66, 0.12), at(b, 0.8, 0.28), at(b, 0.62, 0.34)});
        p.drawPolyline(QPolygonF{at(b, 0.34, 0.88), at(b, 0.2, 0.72), at(b, 0.38, 0.66)});
        break;
    case PlannerIcon::ChevronDown:
        p.drawPolyline(QPolygonF{at(b, 0.28, 0.4), at(b, 0.5, 0.62), at(b, 0.72, 0.4)});
        break;
    case PlannerIcon::ChevronAlong:
        if (direction == Qt::RightToLeft)
            p.drawPolyline(QPolygonF{at(b, 0.6, 0.28), at(b, 0.38, 0.5), at(b, 0.6, 0.72)});
        else
            p.drawPolyline(QPolygonF{at(b, 0.4, 0.28), at(b, 0.62, 0.5), at(b, 0.4, 0.72)});
        break;
    case PlannerIcon::Clock:
        p.drawEllipse(QRectF(at(b, 0.12, 0.12), at(b, 0.88, 0.88)));
        p.drawPolyline(QPolygonF{at(b, 0.5, 0.28), at(b, 0.5, 0.5), at(b, 0.66, 0.6)});
        break;
    }
    p.restore();
}

QPixmap plannerIconPixmap(PlannerIcon icon, const QColor& color, int size, qreal devicePixelRatio,
                          Qt::LayoutDirection direction) {
    // Size 20 at ratio 2 gives 40 by 40 real pixels, while the painter still works in a 20 by 20
    // box.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined, so it must be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    paintPlannerIcon(p, icon, QRectF(0, 0, size, size), color, direction);
    return pixmap;
}

QIcon plannerIcon(PlannerIcon icon, const QColor& color, int size) {
    // Takes the default ratio of 2 and left-to-right, so Send and ChevronAlong point right here
    // whatever the language.
    return QIcon(plannerIconPixmap(icon, color, size));
}
