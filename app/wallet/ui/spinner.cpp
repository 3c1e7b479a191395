/*
 * Draws an arc of 270 degrees that a timer turns by 30 degrees every 40 ms, so a full turn takes
 * 12 ticks; showing starts the timer and hiding stops it.
 */
#include "wallet/ui/spinner.h"

#include <QPainter>
#include <QTimer>

namespace wallet::ui {

Spinner::Spinner(const QColor& color, QWidget* parent) : QWidget(parent), timer_(new QTimer(this)), color_(color) {
    setObjectName(QStringLiteral("ratesSpinner"));
    setFixedSize(18, 18);
    timer_->setInterval(40);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 30) % 360;
        update();
    });
}

void Spinner::setColor(const QColor& color) {
    color_ = color;
    update();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_, 2.2, Qt::SolidLine, Qt::RoundCap));
    // Arc angles count in sixteenths of a degree, counter-clockwise, so the negated start turns
    // the ring clockwise.
    p.drawArc(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), -angle_ * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*) {
    timer_->start();
}

void Spinner::hideEvent(QHideEvent*) {
    timer_->stop();
}

} // namespace wallet::ui
