#include "core/ui/notebook_body.h"

#include "core/ui/palette.h"
#include "core/ui/spiral_binding.h"

#include <QPainter>
#include <QPainterPath>

NotebookBody::NotebookBody(QWidget* parent)
    : QWidget(parent), binding_(new SpiralBinding(this)), theme_(paperTheme(0)) {
    setObjectName(QStringLiteral("notebook"));
}

void NotebookBody::setSpread(QWidget* spread) {
    spread_ = spread;
    spread_->setParent(this);
    placeChildren();
    binding_->raise(); // the wires lie over the pages' edge
}

void NotebookBody::setTheme(const PaperTheme& theme) {
    if (theme.page == theme_.page && theme.dark == theme_.dark && !background_.isNull())
        return;
    theme_ = theme;
    background_ = QPixmap();
    binding_->setPageColor(theme.page);
    update();
}

void NotebookBody::resizeEvent(QResizeEvent*) {
    background_ = QPixmap();
    placeChildren();
}

void NotebookBody::placeChildren() {
    const QRect book = notebookRect();
    binding_->setGeometry(book.left() - int(SpiralGeometry::wireOverhang), book.top(), binding_->width(),
                          book.height());
    if (spread_) {
        const int left = book.left() + int(SpiralGeometry::stripWidth);
        spread_->setGeometry(left, book.top(), book.right() + 1 - left, book.height());
    }
}

void NotebookBody::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    if (background_.isNull() || background_.size() != size() * dpr) {
        background_ = QPixmap(size() * dpr);
        background_.setDevicePixelRatio(dpr);
        background_.fill(Qt::transparent);
        QPainter p(&background_);
        paintBackground(p);
    }
    QPainter(this).drawPixmap(0, 0, background_);
}

void NotebookBody::paintBackground(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF book = notebookRect();
    // A soft shadow: a few widening layers, darker on dark paper.
    const int layers = 8;
    for (int i = layers; i > 0; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(book.adjusted(-i * 0.8, -i * 0.3, i * 0.5, i * 1.4), radius + i, radius + i);
        p.fillPath(shadow, palette::withAlpha(palette::foldShadow, theme_.dark ? 16 : 9));
    }
    QPainterPath page;
    page.addRoundedRect(book, radius, radius);
    p.fillPath(page, theme_.page);
    p.setPen(QPen(theme_.dark ? QColor(0, 0, 0, 90) : palette::withAlpha(palette::brown400, 60), 1));
    p.drawPath(page);
}
