#pragma once

#include <QImage>

class QWidget;

// The window's first frame as a picture, drawn before the window is shown (laid out at its size first).
// Graphics effects are switched off while it is drawn: Qt 6.4's QWidget::render paints a widget that has one
// at twice its offset from the window. The only effect a first frame meets is the idle page turn, which draws
// its widget unchanged, so the picture is the one the window paints once shown.
QImage firstFramePicture(QWidget& window);
