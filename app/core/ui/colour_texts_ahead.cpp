#include "core/ui/colour_texts_ahead.h"

#include "core/ui/static_texts.h"

#include <QGlyphRun>
#include <QImage>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>
#include <QtMath>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

namespace colour_texts_ahead {

namespace {

struct Drawn {
    Text text;
    QImage image;  // device pixels, ratio 1: the glyph's pixels with the transparent rows and columns around cut off
    QPoint offset; // of the image's top left from the box's top left, in device pixels
};

struct Kept {
    Device device;
    std::vector<Drawn> texts;
};

std::mutex keptMutex;
std::shared_ptr<const Kept> keptTexts; // replaced whole, never changed once kept
std::atomic<int> drawnCount = 0;

// Set while this thread draws texts ahead, so that StaticTexts draws them in place.
thread_local bool drawingAhead = false;

std::shared_ptr<const Kept> current() {
    const std::lock_guard lock(keptMutex);
    return keptTexts;
}

// A copy of the font with a font private of its own, asking for the same font: copies of a font share one
// private, which keeps the fonts the text was laid out with, and the two threads would both set it.
QFont ownCopy(const QFont& font) {
    QFont copy = font;
    if (font.pointSizeF() > 0) {
        copy.setPointSizeF(font.pointSizeF() * 2);
        copy.setPointSizeF(font.pointSizeF());
    } else {
        copy.setPixelSize(font.pixelSize() * 2);
        copy.setPixelSize(font.pixelSize());
    }
    return copy;
}

int glyphCount(const Text& text) {
    QTextLayout layout(text.text, text.font);
    QTextOption option;
    option.setTextDirection(text.direction);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int count = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        count += int(run.glyphIndexes().size());
    return count;
}

// The text drawn by StaticTexts on a transparent image, its box at (margin, margin), in the pen's colour.
QImage drawnOnTransparent(StaticTexts& texts, const Text& text, const Device& device, int margin, const QColor& pen) {
    const QSize logical = text.box + QSize(2 * margin, 2 * margin);
    QImage image(qCeil(logical.width() * device.devicePixelRatio), qCeil(logical.height() * device.devicePixelRatio),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(device.devicePixelRatio);
    const int dotsPerMeter = qRound(device.dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(device.hints, true);
    painter.setPen(pen);
    texts.draw(painter, QRectF(QPointF(margin, margin), QSizeF(text.box)), text.text, text.font, text.align,
               text.direction, text.elide);
    return image;
}

// The smallest rectangle holding every pixel that is not fully transparent; empty when there is none.
QRect inkedRect(const QImage& image) {
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (row[x] == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The text drawn ahead, or nothing when it is not one colour glyph standing wholly inside the picture.
std::optional<Drawn> drawOne(Text text, const Device& device) {
    if (text.text.isEmpty() || text.box.isEmpty() || glyphCount(text) != 1)
        return std::nullopt;
    // A margin around the box large enough for a glyph overhanging it, whose corner falls on a whole device pixel.
    int margin = std::max(text.box.width(), text.box.height()) + 32;
    while (std::floor(margin * device.devicePixelRatio) != margin * device.devicePixelRatio)
        ++margin;
    // A colour glyph is drawn in its own colours: if any pixel follows the pen, the text holds something else.
    StaticTexts texts; // laid out once for both pens
    const QImage drawn = drawnOnTransparent(texts, text, device, margin, QColor(255, 0, 0));
    if (drawn.logicalDpiY() != device.dpi || drawn.logicalDpiX() != device.dpi ||
        drawn != drawnOnTransparent(texts, text, device, margin, QColor(0, 0, 255)))
        return std::nullopt;
    const QRect inked = inkedRect(drawn);
    const int corner = int(margin * device.devicePixelRatio);
    Drawn result{std::move(text), QImage(), QPoint()};
    if (inked.isEmpty())
        return result; // draws nothing
    if (inked.left() == 0 || inked.top() == 0 || inked.right() == drawn.width() - 1 ||
        inked.bottom() == drawn.height() - 1)
        return std::nullopt; // it may reach past the picture
    result.image = drawn.copy(inked);
    result.image.setDevicePixelRatio(1.0);
    result.offset = inked.topLeft() - QPoint(corner, corner);
    return result;
}

bool exactly(const QTransform& t, qreal scale) {
    return t.m11() == scale && t.m22() == scale && t.m12() == 0 && t.m21() == 0 && t.m13() == 0 && t.m23() == 0 &&
           t.m33() == 1;
}

} // namespace

Request request(std::vector<Text> texts, const Device& device) {
    for (Text& text : texts)
        text.font = ownCopy(text.font);
    return Request{std::move(texts), device};
}

void drawAhead(Request request) {
    auto kept = std::make_shared<Kept>();
    kept->device = request.device;
    drawingAhead = true;
    for (Text& text : request.texts)
        if (std::optional<Drawn> drawn = drawOne(std::move(text), request.device))
            kept->texts.push_back(std::move(*drawn));
    drawingAhead = false;
    const std::lock_guard lock(keptMutex);
    keptTexts = std::move(kept);
}

bool draw(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, Qt::Alignment align,
          Qt::LayoutDirection direction, bool elide) {
    if (drawingAhead)
        return false;
    const std::shared_ptr<const Kept> kept = current();
    if (!kept)
        return false;
    const Drawn* found = nullptr;
    for (const Drawn& drawn : kept->texts) {
        const Text& t = drawn.text;
        if (t.text == text && QSizeF(t.box) == box.size() && t.align == align && t.direction == direction &&
            t.elide == elide && t.font == font) {
            found = &drawn;
            break;
        }
    }
    if (!found)
        return false;
    // The same device and hints, and the box's corner on a whole device pixel: the glyph then stands where it stood
    // in the picture, moved by whole pixels.
    const Device& device = kept->device;
    const QPaintDevice* target = painter.device();
    if (painter.renderHints() != device.hints || !target || target->logicalDpiX() != device.dpi ||
        target->logicalDpiY() != device.dpi)
        return false;
    const QTransform toDevice = painter.deviceTransform();
    if (!exactly(toDevice, device.devicePixelRatio))
        return false;
    const qreal x = box.left() * device.devicePixelRatio + toDevice.dx();
    const qreal y = box.top() * device.devicePixelRatio + toDevice.dy();
    if (std::floor(x) != x || std::floor(y) != y || std::abs(x) > 1e6 || std::abs(y) > 1e6)
        return false;
    if (found->image.isNull()) {
        ++drawnCount;
        return true;
    }
    // The picture is put in device pixels, as the glyph is.
    painter.save();
    painter.setWorldTransform(toDevice.inverted() * painter.worldTransform());
    const bool inDevicePixels = exactly(painter.deviceTransform(), 1.0) && painter.deviceTransform().dx() == 0 &&
                                painter.deviceTransform().dy() == 0;
    if (inDevicePixels)
        painter.drawImage(QPoint(int(x) + found->offset.x(), int(y) + found->offset.y()), found->image);
    painter.restore();
    if (inDevicePixels)
        ++drawnCount;
    return inDevicePixels;
}

int drawnFromAhead() {
    return drawnCount.load();
}

int kept() {
    const std::shared_ptr<const Kept> k = current();
    return k ? int(k->texts.size()) : 0;
}

void forget() {
    const std::lock_guard lock(keptMutex);
    keptTexts.reset();
    drawnCount = 0;
}

} // namespace colour_texts_ahead
