#include "platform/first_frame_backdrop.h"

#include <QGuiApplication>
#include <QImage>
#include <QList>
#include <QSize>
#include <QVariant>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

namespace first_frame_backdrop {
namespace {

// The picture's X pixmap is kept on the window as a property until clear() frees it.
constexpr const char* kPixmapProperty = "velmoraFirstFrameBackdrop";
// A picture made ahead by prepare() and not yet set: pixmap, window, depth, width, height.
constexpr const char* kPreparedProperty = "velmoraFirstFrameBackdropPrepared";
// The most pixel bytes sent in one request: small enough for the server to take into a buffer it reuses.
constexpr std::size_t kStripBytes = 64 * 1024;

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};

// Whether the server takes a 32-bit little-endian pixel per point at this depth: the layout of QImage's RGB32
// and ARGB32 on this machine. Other layouts (old or remote servers) get no picture.
bool takesQImagePixels(xcb_connection_t* connection, std::uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel == 32 && it.data->scanline_pad == 32;
    return false;
}

// The window's native window and its depth, when the server takes QImage's pixels at that depth.
struct Target {
    xcb_window_t window = 0;
    std::uint8_t depth = 0;
};

std::optional<Target> targetOf(QWidget& window, xcb_connection_t* connection) {
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32) ||
        !takesQImagePixels(connection, geometry->depth))
        return std::nullopt;
    return Target{id, geometry->depth};
}

bool fitsARequest(QSize size) {
    return size.width() > 0 && size.height() > 0 && size.width() <= 0x7fff && size.height() <= 0x7fff;
}

// A picture at the server, every pixel written once. An X server gives a new picture its memory page by page as
// it is first written; filling it now makes the server do that while the program is still drawing, instead of
// while it takes the pixels.
xcb_pixmap_t makePicture(xcb_connection_t* connection, const Target& target, QSize size) {
    const auto width = static_cast<std::uint16_t>(size.width());
    const auto height = static_cast<std::uint16_t>(size.height());
    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, target.depth, pixmap, target.window, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    const xcb_rectangle_t all{0, 0, width, height};
    xcb_poly_fill_rectangle(connection, pixmap, gc, 1, &all);
    xcb_free_gc(connection, gc);
    return pixmap;
}

struct Prepared {
    xcb_pixmap_t pixmap = 0;
    Target target;
    QSize size;
};

// The picture prepare() made, if any; none is left prepared.
std::optional<Prepared> takePrepared(QWidget& window) {
    const QVariant kept = window.property(kPreparedProperty);
    if (!kept.isValid())
        return std::nullopt;
    window.setProperty(kPreparedProperty, QVariant());
    const auto p = kept.value<QList<quint32>>();
    if (p.size() != 5)
        return std::nullopt;
    return Prepared{p[0], Target{p[1], static_cast<std::uint8_t>(p[2])}, QSize(int(p[3]), int(p[4]))};
}

} // namespace

void prepare(QWidget& window, QSize size) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !fitsARequest(size))
        return;
    clear(window);
    const std::optional<Target> target = targetOf(window, connection);
    if (!target)
        return;
    const xcb_pixmap_t pixmap = makePicture(connection, *target, size);
    xcb_flush(connection);
    window.setProperty(kPreparedProperty,
                       QVariant::fromValue(QList<quint32>{pixmap, target->window, target->depth, quint32(size.width()),
                                                          quint32(size.height())}));
}

bool set(QWidget& window, const QImage& frame) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    std::optional<Prepared> prepared = takePrepared(window);
    clear(window);
    if (prepared && (frame.isNull() || prepared->size != frame.size())) {
        xcb_free_pixmap(connection, prepared->pixmap);
        prepared.reset();
    }
    if (frame.isNull() || !fitsARequest(frame.size()))
        return false;
    if (!prepared) {
        const std::optional<Target> target = targetOf(window, connection);
        if (!target)
            return false;
        prepared = Prepared{makePicture(connection, *target, frame.size()), *target, frame.size()};
    }
    const xcb_pixmap_t pixmap = prepared->pixmap;
    const Target target = prepared->target;
    const QImage image =
        frame.convertToFormat(target.depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const auto width = static_cast<std::uint16_t>(image.width());
    const auto height = static_cast<std::uint16_t>(image.height());

    // In strips of a few rows each. An X server holds a whole request in its input buffer, which it grows to fit
    // and shrinks again afterwards: one request of megabytes costs it that much fresh memory, while strips reuse a
    // small buffer. The server's own limit on a request's length still holds.
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    const std::size_t line = static_cast<std::size_t>(image.bytesPerLine());
    const std::size_t limit = std::min(kStripBytes, std::size_t(xcb_get_maximum_request_length(connection)) * 4 - 64);
    const int rows = static_cast<int>(std::max<std::size_t>(1, limit / line));
    for (int y = 0; y < height; y += rows) {
        const int count = std::min(rows, height - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, static_cast<std::uint16_t>(count), 0,
                      static_cast<std::int16_t>(y), 0, target.depth, static_cast<std::uint32_t>(line * count),
                      image.constScanLine(y));
    }
    xcb_free_gc(connection, gc);
    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(connection, target.window, XCB_CW_BACK_PIXMAP, &background);
    xcb_flush(connection);
    window.setProperty(kPixmapProperty, QVariant::fromValue(quint32(pixmap)));
    return true;
}

void clear(QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    if (const std::optional<Prepared> prepared = takePrepared(window)) // made and never set
        xcb_free_pixmap(connection, prepared->pixmap);
    const QVariant kept = window.property(kPixmapProperty);
    if (!kept.isValid())
        return;
    window.setProperty(kPixmapProperty, QVariant());
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXMAP, &none);
    xcb_free_pixmap(connection, kept.value<quint32>());
    xcb_flush(connection);
}

} // namespace first_frame_backdrop
