#include "core/ui/static_texts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextOption>
#include <QTransform>

namespace {
// Enough for every text a list shows at once several times over; the cache starts again when it grows past it.
constexpr qsizetype kMaxTexts = 512;
} // namespace

void StaticTexts::draw(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                       Qt::Alignment align, Qt::LayoutDirection direction, bool elide) {
    const int width = elide ? int(box.width()) : -1;
    QString key = font.key();
    key += QLatin1Char('|') + QString::number(width) + QLatin1Char(direction == Qt::RightToLeft ? 'r' : 'l') +
           QLatin1Char('|') + text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (texts_.size() >= kMaxTexts)
            texts_.clear();
        QStaticText laid(elide ? QFontMetrics(font).elidedText(text, Qt::ElideRight, width) : text);
        laid.setTextFormat(Qt::PlainText);
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        laid.setTextOption(option);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font);
        it = texts_.insert(key, laid);
    }
    const QSizeF size = it->size();
    double x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() - size.width();
    else if (align & Qt::AlignHCenter)
        x = box.center().x() - size.width() / 2;
    const double y = box.top() + (box.height() - size.height()) / 2;
    painter.setFont(font);
    painter.drawStaticText(QPointF(x, y), *it);
}
