#include "core/ui/page_turn.h"

#include "platform/large_pages.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Distance of the eye from the page in logical pixels: small enough that the near edge visibly grows.
constexpr double kPerspectiveDistance = 1400;

// A premultiplied picture of the given size whose pixels are put in place on large pages in one go: a window-sized
// picture on 4 KiB pages costs a page fault per page as the drawing first touches it. The block is aligned to and
// made of whole large pages, so all of it can lie on them.
QImage pictureOnLargePages(QSize pixels) {
#if defined(_WIN32)
    return QImage(pixels, QImage::Format_ARGB32_Premultiplied); // no aligned_alloc there, and no large pages either
#else
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    const qsizetype bytesPerLine = qsizetype(pixels.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(pixels.height());
    const std::size_t block = (bytes + kLargePage - 1) & ~(kLargePage - 1);
    void* data = std::aligned_alloc(kLargePage, block);
    if (!data)
        return QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    platform::preferLargePages(data, block, bytes);
    return QImage(
        static_cast<uchar*>(data), pixels.width(), pixels.height(), bytesPerLine, QImage::Format_ARGB32_Premultiplied,
        [](void* pixelsToFree) { std::free(pixelsToFree); }, data);
#endif
}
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

PageTurnEffect::PageTurnEffect(QWidget* turned) : QGraphicsEffect(turned), turned_(turned) {}

void PageTurnEffect::setTurn(bool turning, double t, bool forward) {
    if (turning == turning_ && t == t_ && forward == forward_)
        return;
    turning_ = turning;
    t_ = t;
    forward_ = forward;
    if (!turning_)
        picture_ = QImage();
    update();
}

void PageTurnEffect::draw(QPainter* painter) {
    if (!turning_ || t_ >= 1.0 || !turned_) {
        drawSource(painter);
        return;
    }
    // The widget drawn flat with its children over a transparent ground, as the effect's own source picture would
    // be, but into the picture kept for the turn. Drawn from inside draw(), the widget paints without its effect.
    const QRect area = turned_->rect();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    const QSize pixels = area.size() * ratio;
    if (pixels.isEmpty())
        return;
    if (picture_.size() != pixels)
        picture_ = pictureOnLargePages(pixels);
    picture_.setDevicePixelRatio(ratio);
    picture_.fill(Qt::transparent);
    turned_->render(&picture_, QPoint(), QRegion(), QWidget::DrawChildren);

    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->translate(area.topLeft());
    painter->setTransform(pageTurnTransform(t_, forward_, QSizeF(area.size())), true);
    painter->drawImage(0, 0, picture_);
    painter->restore();
}
