/*
 * Builds the wallet's styled buttons, input fields and labelled rows. Each function creates one
 * widget, gives it its own style sheet and returns it unconnected, so the caller wires up the
 * signals. Widgets made with a parent belong to that parent; the label of a labelled row starts
 * without one and is adopted through the layout.
 */
#include "wallet/ui/wallet_widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace wallet::ui {

QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #5D4037; border: none;"
                                    " padding: 8px 16px; font-weight: 600; border-radius: 8px; }"
                                    "QPushButton:hover, QPushButton:focus { background: rgba(93,64,55,0.10); }"));
    return b;
}

// The hover and focus shade is derived from the given colour: darker(115) divides its brightness
// by 1.15, so a brightest channel of 137 drops to about 119. Text is white whatever the colour, so
// pass one dark enough to read it on.
QPushButton* filledButton(const QString& text, const QColor& color, QWidget* parent, const QIcon& icon) {
    auto* b = new QPushButton(icon, text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 9px 18px;"
                                    " font-weight: 700; border-radius: 10px; }"
                                    "QPushButton:hover, QPushButton:focus { background: %2; }")
                         .arg(color.name(), color.darker(115).name()));
    return b;
}

// The one colour serves both text and border, since arg() fills each %1 with it; only the hover
// tint needs a second value.
QPushButton* outlinedButton(const QString& text, const QColor& color, QWidget* parent, const QIcon& icon) {
    auto* b = new QPushButton(icon, text, parent);
    b->setCursor(Qt::PointingHandCursor);
    QColor hover = color;
    // Alpha 28 of 255 is about 11 percent. The name must be taken as HexArgb below: #00897B
    // becomes #1c00897b, while the default format drops the alpha and would fill the button
    // solidly on hover.
    hover.setAlpha(28);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1.5px solid %1;"
                                    " padding: 8px 16px; font-weight: 700; border-radius: 10px; }"
                                    "QPushButton:hover, QPushButton:focus { background: %2; }")
                         .arg(color.name(), hover.name(QColor::HexArgb)));
    return b;
}

QLabel* addLabelled(QVBoxLayout* layout, const QString& label, QWidget* field) {
    auto* l = new QLabel(label);
    l->setStyleSheet(QStringLiteral("color: #5D4037; font-weight: 600;"));
    // With a buddy set, an ampersand in the label text marks a shortcut key that moves the focus
    // to the field.
    l->setBuddy(field);
    layout->addWidget(l);
    layout->addWidget(field);
    layout->addSpacing(6);
    return l;
}

QLineEdit* textField(const QString& objectName, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setMinimumWidth(320);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid #CBBFB2; border-radius: 8px;"
                                    " padding: 7px 9px; color: #2C2520; }"
                                    "QLineEdit:focus { border: 2px solid #5D4037; }"));
    return e;
}

// The input hint only steers on-screen keyboards. No validator is installed, so the field can hold
// any text and whoever reads it has to parse it.
QLineEdit* amountField(const QString& objectName, QWidget* parent) {
    QLineEdit* e = textField(objectName, parent);
    e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return e;
}

QComboBox* picker(const QString& objectName, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(objectName);
    c->setMinimumWidth(320);
    // The drop-down list is a view of its own, so it gets separate colours here, including those
    // of the selected row.
    c->setStyleSheet(QStringLiteral("QComboBox { background: white; border: 1px solid #CBBFB2; border-radius: 8px;"
                                    " padding: 6px 9px; color: #2C2520; }"
                                    "QComboBox:focus { border: 2px solid #5D4037; }"
                                    "QComboBox QAbstractItemView { background: #FAF6EE; color: #2C2520;"
                                    " selection-background-color: rgba(93,64,55,0.15); selection-color: #2C2520; }"));
    return c;
}

} // namespace wallet::ui
