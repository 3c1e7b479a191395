#pragma once

#include <QFont>

// Sizes in this app are logical pixels, as on a 96-dpi screen; Qt fonts take points.
constexpr double pixelsToPoints(double px) { return px * 72.0 / 96.0; }

inline QFont sizedFont(QFont font, double px, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(pixelsToPoints(px));
    font.setWeight(weight);
    return font;
}
