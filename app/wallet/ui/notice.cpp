/*
 * Provides a notice bar laid over the bottom of a window and a rotating arc. A window gets its bar
 * on the first notice and reuses it afterwards, with an event filter to follow resizes and a
 * single-shot timer to hide it. The arc's timer runs only from a show event to a hide event, so a
 * hidden one causes no repaints.
 */
#include "wallet/ui/notice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace wallet::ui {

NoticeBar::NoticeBar(QWidget* window) : QWidget(window), label_(new QLabel(this)), hideTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("walletNotice"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 10, 18, 10);
    label_->setWordWrap(true);
    layout->addWidget(label_);
    hideTimer_->setSingleShot(true);
    connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

NoticeBar* NoticeBar::show(QWidget* context, const QString& text, const QColor& background,
                           Qt::LayoutDirection direction) {
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    auto* bar = window->findChild<NoticeBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new NoticeBar(window);
    bar->setLayoutDirection(direction);
    bar->setStyleSheet(QStringLiteral("#walletNotice { background: %1; border-radius: 10px; }"
                                      "QLabel { color: white; font-weight: 600; }")
                           .arg(background.name()));
    bar->label_->setText(text);
    bar->place();
    // Qualified because the static show of this class hides the inherited one.
    bar->QWidget::show();
    bar->raise();
    // Starting a running timer restarts it, so a message that replaces another gets its full time.
    bar->hideTimer_->start(visibleMs);
    return bar;
}

QString NoticeBar::text() const {
    return label_->text();
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void NoticeBar::place() {
    QWidget* window = parentWidget();
    const int width = qMin(560, window->width() - 40);
    // The width is fixed before adjustSize so that the height fits the wrapped text. A window 1000
    // wide gives 560 at x 220; one 400 wide gives 360 at x 20.
    setFixedWidth(width);
    adjustSize();
    move((window->width() - width) / 2, window->height() - height() - 24);
}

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
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign makes
    // the arc turn clockwise.
    p.drawArc(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), -angle_ * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*) {
    timer_->start();
}

void Spinner::hideEvent(QHideEvent*) {
    timer_->stop();
}

} // namespace wallet::ui
