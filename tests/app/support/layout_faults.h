#pragma once

#include <QRect>
#include <QStringList>

#include <functional>

class QWidget;

// Walks the shown widgets under a root and lists what a user would see as broken layout:
// - two shown siblings that overlap;
// - a child that sticks out of its parent (children of a scroll area's viewport may: they scroll);
// - a label, button or field given less room than its text needs (its minimum size, or for a wrapped label
//   the height its width asks for), so its text is cut;
// - an input field lower than one line of its font.
// Each fault is one readable line naming the widgets by class and object name. Overlays that are meant to lie on
// top of their siblings can be let through with mayOverlap.
struct LayoutCheck {
    std::function<bool(const QWidget*)> mayOverlap;
    int tolerance = 1; // pixels of rounding allowed
};
QStringList layoutFaults(const QWidget* root, const LayoutCheck& check = {});

class PaperDialog;

// The faults of an open paper dialog: those of its card's widgets, and a card that does not fit its content (too
// low for it while the window has room, or higher than it with an empty band) or leaves the window. `when` starts
// every line.
QStringList paperDialogFaults(const PaperDialog* dialog, const QString& when);

// A readable name of a widget for fault messages: class, object name and geometry.
QString describeWidget(const QWidget* widget);
