#pragma once

class QLayout;

// Empties a layout whose items are rebuilt from data (rows of a list that grows and shrinks). Widgets are hidden at
// once and deleted after the current event, since the click that led here may still run inside one of them;
// nested layouts are emptied too.
void clearLayout(QLayout* layout);

#include <QString>

// The widget with the given object name, for building a widget and naming it in one expression.
template <typename Widget> Widget* named(Widget* widget, const QString& objectName) {
    widget->setObjectName(objectName);
    return widget;
}
