#pragma once

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

// Texts that are one colour glyph (an emoji), drawn on another thread before the first frame needs them. Fonts
// and their glyph caches belong to the thread that uses them, so the interface thread would load each emoji's font
// and decode and scale its picture itself the first time it draws it. A colour glyph is not tinted by the pen: the
// painter puts its premultiplied pixels over the page as it puts an image, so the glyph drawn on a transparent
// image is those very pixels, and the image put where the glyph would stand gives the same pixels as the glyph.
namespace colour_texts_ahead {

// A text as StaticTexts::draw is asked to draw it, in a box of this size.
struct Text {
    QString text;
    QFont font;
    QSize box;
    Qt::Alignment align = Qt::AlignLeft;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    bool elide = true;
};

// The paint devices the texts will be drawn on: device pixel ratio, logical dots per inch, and the painter's hints.
struct Device {
    qreal devicePixelRatio = 1.0;
    int dpi = 96;
    QPainter::RenderHints hints;
};

// The texts ready to hand to a thread: the fonts are copied so that the thread uses fonts of its own, since a font
// shared between threads is not safe to lay out with on both.
struct Request {
    std::vector<Text> texts;
    Device device;
};
Request request(std::vector<Text> texts, const Device& device);

// Draws the texts that are one colour glyph (on any thread) and keeps them for draw, in place of any drawn before.
// Texts of another kind (letters, several glyphs) are left out: the interface thread draws them itself.
void drawAhead(Request request);

// Draws the text as drawn ahead when there is such a picture for this text, font, box size, alignment, direction,
// device and hints, and the painter maps the box to whole device pixels; false (nothing drawn) otherwise.
bool draw(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align,
          Qt::LayoutDirection direction, bool elide);

// How many texts draw has drawn from pictures drawn ahead, and how many such pictures are kept.
int drawnFromAhead();
int kept();
// Forgets the pictures (they are kept for the program's life otherwise: a few small images).
void forget();

} // namespace colour_texts_ahead
