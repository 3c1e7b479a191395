#pragma once

#include <QFont>
#include <QHash>
#include <QRectF>
#include <QStaticText>
#include <QString>

class QPainter;

// Texts laid out once and drawn many times. Laying out a text costs far more than drawing it (above all a text
// holding colour emoji, whose glyphs the font engine decodes to measure them), and the painted lists draw the same
// titles on every frame. A list keeps one of these and draws its texts through it.
class StaticTexts {
public:
    // Draws text on one line in box, centred vertically; horizontally by align (Qt::AlignLeft, AlignRight or
    // AlignHCenter, taken as absolute), cut with an ellipsis at its end when it is wider than the box and elide is
    // set. The painter's pen gives the colour.
    void draw(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align,
              Qt::LayoutDirection direction, bool elide = true);

private:
    struct Laid {
        QStaticText text;
        double baseline = -1; // from the top; measured the first time the text is drawn struck out
    };
    QHash<QString, Laid> texts_;
};
