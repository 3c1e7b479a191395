#pragma once

#include <QColor>
#include <QSizeF>

class QPainter;

// The ruled paper of one page: horizontal lines from x = 16 to width - 16 at y = top, top + spacing, ...
// while y < height - 20. The tasks page uses top 74 / spacing 40, the schedule page top 96 / spacing 36, so
// rows of those heights sit on the lines.
struct NotebookLinesPainter {
    QColor color;
    double top = 0;
    double spacing = 40;

    void paint(QPainter& painter, const QSizeF& size) const;
    // Only a new colour needs a repaint: top and spacing are fixed per page.
    bool shouldRepaint(const NotebookLinesPainter& old) const { return old.color != color; }
};
