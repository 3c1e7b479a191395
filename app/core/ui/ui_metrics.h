#pragma once

#include <QFont>
#include <QWidget>

// Sizes in this app are logical pixels, as on a 96-dpi screen; Qt fonts take points.
constexpr double pixelsToPoints(double px) {
    return px * 72.0 / 96.0;
}

inline QFont sizedFont(QFont font, double px, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(pixelsToPoints(px));
    font.setWeight(weight);
    return font;
}

// Style sheets are parsed again on every set; views that refresh on every change set them only when they differ.
inline void setStyleSheetIfChanged(QWidget* widget, const QString& sheet) {
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}
