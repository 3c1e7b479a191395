#include "core/ui/paper_page.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

PaperPage::PaperPage(double linesTop, double lineSpacing, QWidget* parent) : QWidget(parent) {
    lines_.top = linesTop;
    lines_.spacing = lineSpacing;
    setTheme(paperTheme(0));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void PaperPage::setContent(QWidget* content) {
    if (content_ == content)
        return;
    if (content_)
        content_->deleteLater();
    content_ = content;
    if (content) {
        content->setParent(this);
        layout()->addWidget(content);
    }
}

void PaperPage::setTheme(const PaperTheme& theme) {
    NotebookLinesPainter next = lines_;
    next.color = theme.lines;
    const bool repaint = next.shouldRepaint(lines_) || page_ != theme.page;
    lines_ = next;
    page_ = theme.page;
    if (repaint)
        update();
}

void PaperPage::setRightCornerRadius(double radius) {
    rightRadius_ = radius;
    update();
}

void PaperPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (rightRadius_ > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()).adjusted(-rightRadius_, 0, 0, 0), rightRadius_, rightRadius_);
        QPainterPath bounds;
        bounds.addRect(rect());
        const QPainterPath shape = rounded.intersected(bounds);
        p.fillPath(shape, page_);
        p.setClipPath(shape);
    } else {
        p.fillRect(rect(), page_);
    }
    lines_.paint(p, size());
}

FoldStrip::FoldStrip(QWidget* parent) : QWidget(parent), theme_(paperTheme(0)) {
    setFixedWidth(stripWidth);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FoldStrip::setTheme(const PaperTheme& theme) {
    theme_ = theme;
    update();
}

QGradientStops FoldStrip::shadeStops(const PaperTheme& theme) {
    const double lighter = theme.dark ? 0.35 : 0.08;
    const double darker = theme.dark ? 0.45 : 0.12;
    auto over = [&theme](double alpha) {
        // Black at the given opacity laid over the paper.
        const QColor& c = theme.page;
        return QColor::fromRgbF(c.redF() * (1 - alpha), c.greenF() * (1 - alpha), c.blueF() * (1 - alpha));
    };
    return {{0.0, theme.page}, {1.0 / 3, over(lighter)}, {2.0 / 3, over(darker)}, {1.0, theme.page}};
}

void FoldStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient shade(0, 0, width(), 0);
    shade.setStops(shadeStops(theme_));
    // Qt's raster engine hands a fill of many rows to its thread pool in pieces and waits for them; for this narrow
    // strip waking the threads costs more than the filling. The shade runs across, every row alike, so the strip
    // is filled a few rows at a time, each piece small enough to be filled here, with the same pixels.
    constexpr int pieceRows = 30;
    for (int top = 0; top < height(); top += pieceRows)
        p.fillRect(QRect(0, top, width(), std::min(pieceRows, height() - top)), shade);
}
