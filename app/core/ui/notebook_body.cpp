#include "core/ui/notebook_body.h"

#include "core/ui/palette.h"
#include "core/ui/spiral_binding.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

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
    // Qt's raster engine hands a fill of about a hundred spans or more to its thread pool in pieces and waits for
    // them. The side bands are tall and narrow, two or three spans a row, so every layer of the background would be
    // filled that way, and waking the pool's threads costs far more than these few pixels (most of the band's
    // drawing). Their picture is drawn a few rows at a time instead, each piece small enough to be filled here. The
    // pieces only cut the straight sides of the shapes (the rounded corners lie in the top and bottom bands), and a
    // fill cut at a row gives the same pixels on both sides of the cut.
    constexpr int pieceRows = 30;
    for (const QRect& part : parts) {
        if (part.isEmpty())
            continue;
        QImage picture(part.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        const bool side = !plainPage_.isEmpty() && part.top() == plainPage_.top();
        for (int top = 0; top < part.height(); top += side ? pieceRows : part.height()) {
            const int rows = side ? std::min(pieceRows, part.height() - top) : part.height();
            QImage piece(picture.scanLine(top), picture.width(), rows, picture.bytesPerLine(), picture.format());
            QPainter p(&piece);
            p.translate(-part.left(), -part.top() - top);
            p.scale(ratio, ratio);
            paintNotebookBackground(p, notebookRect(), theme_);
        }
        Band band{part, QPixmap::fromImage(std::move(picture))};
        band.pixmap.setDevicePixelRatio(ratio);
        bands_.push_back(std::move(band));
    }
}
