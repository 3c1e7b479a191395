#include "core/ui/page_turn.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {
// Distance of the eye from the page in logical pixels: small enough that the near edge visibly grows.
constexpr double kPerspectiveDistance = 1400;
} // namespace

double pageTurnAngleRadians(double t, bool forward) {
    const double angle = (1.0 - std::clamp(t, 0.0, 1.0)) * 0.35;
    return forward ? angle : -angle;
}

QTransform pageTurnTransform(double t, bool forward, const QSizeF& size) {
    const double degrees = qRadiansToDegrees(pageTurnAngleRadians(t, forward));
    QTransform transform;
    transform.translate(size.width() / 2, size.height() / 2);
    // Rotation about the vertical axis with a perspective entry (Qt 6.4 fixes the distance at 1024).
    const double radians = qDegreesToRadians(degrees);
    const QTransform turn(std::cos(radians), 0, -std::sin(radians) / kPerspectiveDistance, 0, 1, 0, 0, 0, 1);
    transform = turn * transform;
    transform.translate(-size.width() / 2, -size.height() / 2);
    return transform;
}

PageTurnEffect::PageTurnEffect(QObject* parent) : QGraphicsEffect(parent) {}

void PageTurnEffect::setTurn(bool turning, double t, bool forward) {
    if (turning == turning_ && t == t_ && forward == forward_)
        return;
    turning_ = turning;
    t_ = t;
    forward_ = forward;
    update();
}

void PageTurnEffect::draw(QPainter* painter) {
    if (!turning_ || t_ >= 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QSizeF size = boundingRect().size();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(offset);
    painter->setTransform(pageTurnTransform(t_, forward_, size), true);
    painter->drawPixmap(0, 0, pixmap);
    painter->restore();
}
