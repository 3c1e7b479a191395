#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QPushButton;
class QWidget;

// The buttons of every view and dialog, in the notebook's look. The colour is a palette colour: the filled button
// takes it as background with white text, the outlined one as border and text.

// A quiet text button in brown ("Cancel", "No, keep it"), or in another palette colour (a red "Delete account").
QPushButton* plainButton(const QString& text, QWidget* parent);
QPushButton* plainButton(const QString& text, const QColor& colour, QWidget* parent);
QPushButton* filledButton(const QString& text, const QColor& colour, QWidget* parent, const QIcon& icon = {});
QPushButton* outlinedButton(const QString& text, const QColor& colour, QWidget* parent, const QIcon& icon = {});
// Gives an existing outlined button another colour (a view that follows the paper theme updates it in place).
void setOutlinedColour(QPushButton* button, const QColor& colour);
