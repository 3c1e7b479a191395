#pragma once

class QLayout;
class QStackedLayout;
class QStackedWidget;
class QWidget;

// Empties a layout whose items are rebuilt from data (rows of a list that grows and shrinks). Widgets are hidden at
// once and deleted after the current event, since the click that led here may still run inside one of them;
// nested layouts are emptied too.
void clearLayout(QLayout* layout);

// Adds a page to a stack without laying the page out there and then. The first page of a stack is shown at once,
// and a widget that is shown lays itself out at the size it has; while a screen is being built that is not the
// window's size yet, so the same work would be done again at the real size before the first frame. The page is
// laid out when its window is (or when it is shown in a window that already is).
void addUnlaidOut(QStackedWidget& stack, QWidget& page);
void addUnlaidOut(QStackedLayout& stack, QWidget& page);

#include <QString>

// The widget with the given object name, for building a widget and naming it in one expression.
template <typename Widget> Widget* named(Widget* widget, const QString& objectName) {
    widget->setObjectName(objectName);
    return widget;
}
