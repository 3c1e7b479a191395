/*
 * Keeps one bar per window as a direct child and reuses it for successive messages. The static
 * show() finds or creates the bar, fills it, places it and restarts the timer that hides it.
 * paintEvent() draws the rounded ground from the tone stored by show(), while an event filter on
 * the window re-places a visible bar after a resize.
 */
#include "core/ui/notice_bar.h"

#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace {

QColor background(NoticeTone tone) {
    switch (tone) {
    case NoticeTone::Warning:
        return palette::deepBrown;
    case NoticeTone::Plain:
        return palette::plainNotice;
    case NoticeTone::Info:
        return palette::teal800;
    case NoticeTone::Success:
        return palette::teal;
    case NoticeTone::Failure:
        return palette::orange;
    case NoticeTone::Error:
        return palette::danger;
    }
    return palette::plainNotice;
}

} // namespace

NoticeBar::NoticeBar(QWidget* window)
    : QWidget(window), icon_(new QLabel(this)), label_(new QLabel(this)), hideTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("noticeBar"));
    // Clicks pass through to the widgets the bar covers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(10);
    icon_->setPixmap(lineIconPixmap(LineIcon::Warning, palette::paleRed, 20));
    layout->addWidget(icon_);
    label_->setWordWrap(true);
    // Markup in a message is shown literally instead of being read as rich text.
    label_->setTextFormat(Qt::PlainText);
    label_->setFont(sizedFont(font(), 14, QFont::DemiBold));
    label_->setStyleSheet(QStringLiteral("color: white;"));
    layout->addWidget(label_, 1);
    hideTimer_->setSingleShot(true);
    connect(hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
}

NoticeBar* NoticeBar::show(QWidget* context, const QString& text, NoticeTone tone, Qt::LayoutDirection direction,
                           int shownMs) {
    if (!context)
        return nullptr;
    QWidget* window = context->window();
    // A recursive search could return the bar of another window nested below this one.
    auto* bar = window->findChild<NoticeBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = new NoticeBar(window);
    bar->tone_ = tone;
    bar->setLayoutDirection(direction);
    bar->icon_->setVisible(tone == NoticeTone::Warning);
    bar->label_->setText(text);
    // Comes after the icon and text are set, because the bar's height is worked out from them.
    bar->place();
    // Qualified because the static show() of this class hides the one inherited from QWidget.
    bar->QWidget::show();
    bar->raise();
    bar->update();
    // Starting a running timer restarts it, so a replacing notice gets its full time.
    bar->hideTimer_->start(shownMs);
    return bar;
}

QString NoticeBar::text() const {
    return label_->text();
}

void NoticeBar::place() {
    QWidget* window = parentWidget();
    // Leaves 16 pixels each side, within 200 to 640: a window 500 wide gives 468, one 1000 wide
    // gives 640, one 220 wide gives 200.
    setFixedWidth(std::max(std::min(window->width() - 32, 640), 200));
    adjustSize();
    move((window->width() - width()) / 2, std::max(0, window->height() - height() - 18));
}

void NoticeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    p.fillPath(path, background(tone_));
    if (tone_ != NoticeTone::Warning)
        return;
    // The red accent along the reading start.
    const QRectF accent =
        layoutDirection() == Qt::LeftToRight ? QRectF(0, 0, 6, height()) : QRectF(width() - 6, 0, 6, height());
    // The clip makes the accent's square corners follow the bar's rounded ones.
    p.setClipPath(path);
    p.fillRect(accent, palette::danger);
}

bool NoticeBar::eventFilter(QObject* watched, QEvent* event) {
    // A hidden bar can be skipped, since show() places it again.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}
