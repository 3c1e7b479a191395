/*
 * Builds push buttons in three looks, each a style sheet filled in from one base colour. They
 * share a helper that sets the icon, text, pointing-hand cursor and sheet, and hover and keyboard
 * focus get the same highlight.
 */
#include "core/ui/buttons.h"

#include "core/ui/palette.h"

#include <QPushButton>

namespace {

QPushButton* button(const QIcon& icon, const QString& text, QWidget* parent, const QString& sheet) {
    auto* b = new QPushButton(icon, text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(sheet);
    return b;
}

} // namespace

QPushButton* plainButton(const QString& text, QWidget* parent) {
    return plainButton(text, palette::brown, parent);
}

QPushButton* plainButton(const QString& text, const QColor& colour, QWidget* parent) {
    // HexArgb keeps the alpha in the colour text; the default name() would drop it and paint the
    // highlight opaque.
    return button({}, text, parent,
                  QStringLiteral("QPushButton { background: transparent; color: %1; border: none;"
                                 " padding: 8px 16px; font-weight: 600; border-radius: 8px; }"
                                 "QPushButton:hover, QPushButton:focus { background: %2; }")
                      .arg(colour.name(), palette::withAlpha(colour, 26).name(QColor::HexArgb)));
}

QPushButton* filledButton(const QString& text, const QColor& colour, QWidget* parent, const QIcon& icon) {
    // darker(115) divides the colour's HSV value by 1.15, so a value of 230 becomes 200 under the
    // pointer.
    return button(icon, text, parent,
                  QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 9px 18px;"
                                 " font-weight: 700; border-radius: 10px; }"
                                 "QPushButton:hover, QPushButton:focus { background: %2; }")
                      .arg(colour.name(), colour.darker(115).name()));
}

QPushButton* outlinedButton(const QString& text, const QColor& colour, QWidget* parent, const QIcon& icon) {
    // Starts with an empty sheet because setOutlinedColour supplies the whole one, which keeps the
    // outlined look in a single place.
    QPushButton* b = button(icon, text, parent, {});
    setOutlinedColour(b, colour);
    return b;
}

// Can be called again on an existing button to recolour it, since setStyleSheet replaces the
// previous sheet entirely. The first colour fills both %1 places, text and border.
void setOutlinedColour(QPushButton* button, const QColor& colour) {
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                         " padding: 8px 16px; font-weight: 700; border-radius: 10px; }"
                                         "QPushButton:hover, QPushButton:focus { background: %2; }")
                              .arg(colour.name(), palette::withAlpha(colour, 28).name(QColor::HexArgb)));
}
