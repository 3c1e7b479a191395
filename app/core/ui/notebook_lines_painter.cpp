/*
 * Strokes a page's rules with a one-unit pen and gives the painter back with its former state.
 */
#include "core/ui/notebook_lines_painter.h"

#include <QPainter>

void NotebookLinesPainter::paint(QPainter& painter, const QSizeF& size) const {
    // With a step of zero, y would never advance and the loop would not end.
    if (spacing <= 0)
        return;
    painter.save();
    QPen pen(color);
    pen.setWidthF(1.0);
    painter.setPen(pen);
    for (double y = top; y < size.height() - 20; y += spacing)
        painter.drawLine(QPointF(16, y), QPointF(size.width() - 16, y));
    painter.restore();
}
