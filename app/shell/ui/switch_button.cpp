/*
 * Draws a checkable button as a track with a knob; QAbstractButton keeps the checked state and
 * handles the input.
 */
#include "shell/ui/switch_button.h"

#include "core/ui/palette.h"

#include <QPainter>

SwitchButton::SwitchButton(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The focus ring's 2-pixel pen reaches 1 pixel beyond the track, which this inset leaves room
    // for.
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    p.setPen(hasFocus() ? QPen(palette::brown500, 2) : Qt::NoPen);
    p.setBrush(isChecked() ? palette::brown : palette::brown200);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob sits where reading ends when on (right in English, left in Arabic), where it starts when off.
    const qreal knob = track.height() - 4;
    const bool atRight = isChecked() != (layoutDirection() == Qt::RightToLeft);
    // At the 46 by 26 size hint the track is 44 by 20 and the knob 16, so x is 27 or 3.
    const qreal x = atRight ? track.right() - knob - 2 : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}
