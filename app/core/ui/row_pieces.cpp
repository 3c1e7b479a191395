/*
 * Repeats a fill under a clip that moves down the area band by band, or runs it once when banding
 * does not apply.
 */
#include "core/ui/row_pieces.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kPieceDeviceRows = 30;

bool whole(qreal v) {
    return v == std::floor(v);
}
} // namespace

void fillInRowPieces(QPainter& painter, const QRectF& area, const std::function<void()>& fill) {
    // The transform to the device's pixels holds the device pixel ratio and the widget's place in the window.
    const QTransform& t = painter.deviceTransform();
    const bool rowsAligned = t.type() <= QTransform::TxScale && whole(t.m11()) && whole(t.m22()) && whole(t.dx()) &&
                             whole(t.dy()) && t.m11() >= 1 && t.m22() >= 1 && !area.isEmpty();
    // Rounded outwards so partly covered edge rows stay inside the clip: 2.5 to 9.2 becomes 2 to
    // 10.
    const int top = int(std::floor(area.top()));
    const int bottom = int(std::ceil(area.bottom()));
    // Logical rows per band: 15 at scale 2, 7 at scale 4; max keeps the loop advancing at scales
    // above 30.
    const int pieceRows = rowsAligned ? std::max(1, kPieceDeviceRows / int(t.m22())) : 0;
    if (!rowsAligned || bottom - top <= pieceRows) {
        fill();
        return;
    }
    const int left = int(std::floor(area.left()));
    const int width = int(std::ceil(area.right())) - left;
    for (int y = top; y < bottom; y += pieceRows) {
        painter.save();
        painter.setClipRect(QRect(left, y, width, std::min(pieceRows, bottom - y)), Qt::IntersectClip);
        fill();
        painter.restore();
    }
}
