#include "core/ui/static_texts.h"

#include "core/ui/colour_texts_ahead.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

#include <algorithm>

namespace {
// Enough for every text a list shows at once several times over; the cache starts again when it grows past it.
constexpr qsizetype kMaxTexts = 512;

QStaticText laidOut(const QString& text, const QFont& font, Qt::LayoutDirection direction) {
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    laid.setTextOption(option);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    return laid;
}

// Whether a text laid out in a paragraph running the other way than its own is still one run of its own
// direction: it starts and ends with a strong letter of that direction and holds no strong letter of the other nor
// an Arabic-Indic digit, so every space, mark and digit inside takes the direction of the letters around it (a
// European digit after a left-to-right letter reads left to right). Such a text is shaped as when it is laid out
// by itself; one that starts or ends with anything else (a bracket, a full stop, an emoji) is not, as what stands at
// its ends takes the paragraph's direction.
bool isOneRunOfItsOwnDirection(const QString& text, bool rightToLeft) {
    const QList<uint> points = text.toUcs4();
    const auto ownStrong = [rightToLeft](QChar::Direction d) {
        return rightToLeft ? d == QChar::DirR || d == QChar::DirAL : d == QChar::DirL;
    };
    if (points.isEmpty() || !ownStrong(QChar::direction(char32_t(points.front()))) ||
        !ownStrong(QChar::direction(char32_t(points.back()))))
        return false;
    for (const uint point : points) {
        const QChar::Direction d = QChar::direction(char32_t(point));
        const bool otherStrong = rightToLeft ? d == QChar::DirL : d == QChar::DirR || d == QChar::DirAL;
        const bool embedding = d == QChar::DirLRE || d == QChar::DirLRO || d == QChar::DirRLE || d == QChar::DirRLO ||
                               d == QChar::DirPDF || d == QChar::DirLRI || d == QChar::DirRLI || d == QChar::DirFSI ||
                               d == QChar::DirPDI;
        if (otherStrong || embedding || d == QChar::DirAN || (rightToLeft && d == QChar::DirEN))
            return false;
    }
    return true;
}

// Whether the width of the text laid out on one line is the width QFontMetrics::elidedText measures to decide
// whether to cut it: the measure takes the paragraph's direction from the text's first strong letter, so the runs
// and their shaping are the same where the paragraph runs that way or the text is one run of its own direction in
// it; and the text holds nothing the line measures differently: no tab (its width depends on where it stands), no
// control or separator, no space at the end (the line leaves it out) and no separator of length variants (which
// elidedText chooses among).
bool lineWidthIsElidingWidth(const QString& text, Qt::LayoutDirection direction) {
    if (text.isEmpty() || text.back().isSpace())
        return false;
    if ((direction == Qt::RightToLeft) != text.isRightToLeft() &&
        !isOneRunOfItsOwnDirection(text, text.isRightToLeft()))
        return false;
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (c.unicode() < 0x20 || c.unicode() == 0x9c || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || category == QChar::Other_Control)
            return false;
    }
    return true;
}
} // namespace

void StaticTexts::draw(QPainter& painter, const QRectF& box, const QString& text, const QFont& font,
                       Qt::Alignment align, Qt::LayoutDirection direction, bool elide) {
    // A text that is one colour glyph may have been drawn ahead on another thread (the first frame's emoji).
    if (colour_texts_ahead::draw(painter, box, text, font, align, direction, elide))
        return;
    // A laid-out text puts its strike-out line where a left-to-right run would start, so in right-to-left and
    // mixed texts the line missed the words: the text is laid out plain and the line drawn across what it covers.
    QFont face = font;
    face.setStrikeOut(false);
    const int width = elide ? int(box.width()) : -1;
    QString key = face.key();
    key += QLatin1Char('|') + QString::number(width) + QLatin1Char(direction == Qt::RightToLeft ? 'r' : 'l') +
           QLatin1Char('|') + text;
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        if (texts_.size() >= kMaxTexts)
            texts_.clear();
        // Most texts fit. Shaping is the cost (for colour emoji the font decodes each glyph's picture to measure
        // it), so where the laid-out width is the measure's, the text is laid out once and cut only when that
        // width is over the box's: the same decision elidedText makes, without shaping the text a second time.
        QStaticText laid;
        if (!elide) {
            laid = laidOut(text, face, direction);
        } else if (lineWidthIsElidingWidth(text, direction)) {
            laid = laidOut(text, face, direction);
            if (laid.size().width() > width)
                laid = laidOut(QFontMetrics(face).elidedText(text, Qt::ElideRight, width), face, direction);
        } else {
            laid = laidOut(QFontMetrics(face).elidedText(text, Qt::ElideRight, width), face, direction);
        }
        it = texts_.insert(key, Laid{laid});
    }
    const QSizeF size = it->text.size();
    double x = box.left();
    if (align & Qt::AlignRight)
        x = box.right() - size.width();
    else if (align & Qt::AlignHCenter)
        x = box.center().x() - size.width() / 2;
    const double y = box.top() + (box.height() - size.height()) / 2;
    painter.setFont(face);
    painter.drawStaticText(QPointF(x, y), it->text);
    if (font.strikeOut()) {
        if (it->baseline < 0) {
            // The line's baseline lies below the tallest font it uses (an Arabic or emoji fallback may be taller
            // than the font asked for).
            QTextLayout layout(it->text.text(), face);
            layout.setTextOption(it->text.textOption());
            layout.beginLayout();
            const QTextLine line = layout.createLine();
            layout.endLayout();
            it->baseline = line.isValid() ? line.ascent() : QFontMetricsF(face).ascent();
        }
        const QFontMetricsF metrics(face);
        const double lineY = y + it->baseline - metrics.strikeOutPos();
        painter.save();
        painter.setPen(QPen(painter.pen().color(), std::max(1.0, metrics.lineWidth()), Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(x, lineY), QPointF(x + size.width(), lineY));
        painter.restore();
    }
}
