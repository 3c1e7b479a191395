/*
 * Shows a short message over a window and hides it again when a timer runs out. The static show
 * looks for a bar already attached to the window and creates one only if there is none, so later
 * messages reuse the same widget and timer. Placement depends on the text and on the window's
 * size, so it runs after the text is set and again on a resize while the bar is visible.
 */
#include "core/ui/warning_bar.h"

#include "core/ui/line_icons.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

WarningBar::WarningBar(QWidget* window) : QWidget(window), label_(new QLabel(this)), hideTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("warningBar"));
    // Clicks go through to the widgets beneath, so the bar never blocks the controls it covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(10);
    auto* icon = new QLabel(this);
    icon->setPixmap(lineIconPixmap(LineIcon::Warning, QColor(0xFF, 0xCD, 0xD2), 20));
    layout->addWidget(icon);
    label_->setWordWrap(true);
    // Plain text keeps a message that contains markup characters from being rendered as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(sizedFont(font(), 14, QFont::DemiBold));
    label_->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(label_, 1);
    hideTimer_->setSingleShot(true);
    connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    // The bar is a child and gets no resize event when its window changes size, so it watches the
    // window's events.
    window->installEventFilter(this);
}

WarningBar* WarningBar::show(QWidget* context, const QString& text, Qt::LayoutDirection direction) {
    QWidget* window = context->window();
    auto* bar = window->findChild<WarningBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new WarningBar(window);
    bar->setLayoutDirection(direction);
    bar->label_->setText(text);
    bar->place();
    // Qualified because the static show hides the inherited one.
    bar->QWidget::show();
    bar->raise();
    // Starting a running timer restarts it, so a new message gets the full time.
    bar->hideTimer_->start(visibleMs);
    return bar;
}

QString WarningBar::text() const {
    return label_->text();
}

void WarningBar::place() {
    QWidget* window = parentWidget();
    const int w = std::min(window->width() - 32, 640);
    // The lower bound wins: a 1000-pixel window gives 640, 500 gives 468, and 220 gives 200
    // instead of 188.
    setFixedWidth(std::max(w, 200));
    adjustSize();
    move((window->width() - width()) / 2, window->height() - height() - 18);
}

void WarningBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, QColor(0x3E, 0x27, 0x23));
    // The red accent along the reading start.
    const QRectF accent =
        layoutDirection() == Qt::LeftToRight ? QRectF(0, 0, 6, height()) : QRectF(width() - 6, 0, 6, height());
    // Clipping to the rounded shape keeps the square accent from painting over the corners.
    p.setClipPath(path);
    p.fillRect(accent, palette::danger);
}

bool WarningBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}
