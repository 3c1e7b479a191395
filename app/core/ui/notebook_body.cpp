#include "core/ui/notebook_body.h"

#include "core/ui/palette.h"
#include "core/ui/spiral_binding.h"

#include <QPainter>
#include <QPainterPath>

void paintNotebookBackground(QPainter& p, const QRectF& book, const PaperTheme& theme) {
    constexpr int radius = NotebookBody::radius;
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow: a few widening layers, darker on dark paper.
    const int layers = 8;
    for (int i = layers; i > 0; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(book.adjusted(-i * 0.8, -i * 0.3, i * 0.5, i * 1.4), radius + i, radius + i);
        p.fillPath(shadow, palette::withAlpha(palette::foldShadow, theme.dark ? 16 : 9));
    }
    QPainterPath page;
    page.addRoundedRect(book, radius, radius);
    p.fillPath(page, theme.page);
    p.setPen(QPen(theme.dark ? QColor(0, 0, 0, 90) : palette::withAlpha(palette::brown400, 60), 1));
    p.drawPath(page);
}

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
    if (theme.page == theme_.page && theme.dark == theme_.dark && !bands_.empty())
        return;
    theme_ = theme;
    bands_.clear();
    binding_->setPageColor(theme.page);
    update();
}

void NotebookBody::resizeEvent(QResizeEvent*) {
    bands_.clear();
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
    if (bands_.empty() || bandsRatio_ != dpr)
        drawBands(dpr);
    QPainter p(this);
    for (const Band& band : bands_)
        p.drawPixmap(QPointF(band.rect.topLeft()) / dpr, band.pixmap);
    if (!plainPage_.isEmpty())
        p.fillRect(QRectF(plainPage_.topLeft() / dpr, QSizeF(plainPage_.size()) / dpr), theme_.page);
}

void NotebookBody::drawBands(qreal ratio) {
    bands_.clear();
    bandsRatio_ = ratio;
    const QSize device = (QSizeF(size()) * ratio).toSize();
    // The plain middle: the page inside its rounded corners and outline, in whole device pixels. With a ratio that is
    // not whole the bands' edges would fall between device pixels, so the background is then one band.
    const int inset = radius + 2;
    const QRect book = notebookRect();
    const bool whole = ratio == qreal(int(ratio));
    plainPage_ = whole && theme_.page.alpha() == 255
                     ? QRect(QPoint(book.left() + inset, book.top() + inset) * int(ratio),
                             QPoint(book.right() + 1 - inset, book.bottom() + 1 - inset) * int(ratio) - QPoint(1, 1))
                     : QRect();
    std::vector<QRect> parts;
    if (plainPage_.isEmpty()) {
        parts.push_back(QRect(QPoint(0, 0), device));
    } else {
        const QRect& m = plainPage_;
        parts = {QRect(0, 0, device.width(), m.top()),
                 QRect(0, m.bottom() + 1, device.width(), device.height() - m.bottom() - 1),
                 QRect(0, m.top(), m.left(), m.height()),
                 QRect(m.right() + 1, m.top(), device.width() - m.right() - 1, m.height())};
    }
    for (const QRect& part : parts) {
        if (part.isEmpty())
            continue;
        Band band{part, QPixmap(part.size())};
        band.pixmap.fill(Qt::transparent);
        {
            QPainter p(&band.pixmap);
            p.translate(-part.topLeft());
            p.scale(ratio, ratio);
            paintNotebookBackground(p, notebookRect(), theme_);
        }
        band.pixmap.setDevicePixelRatio(ratio);
        bands_.push_back(std::move(band));
    }
}
