#include "platform/first_frame_backdrop.h"

#include <QGuiApplication>
#include <QImage>
#include <QVariant>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace first_frame_backdrop {
namespace {

// The picture's X pixmap is kept on the window as a property until clear() frees it.
constexpr const char* kPixmapProperty = "velmoraFirstFrameBackdrop";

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

} // namespace

bool set(QWidget& window, const QImage& frame) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || frame.isNull() || frame.width() > 0x7fff || frame.height() > 0x7fff)
        return false;
    clear(window);
    const auto id = static_cast<xcb_window_t>(window.winId());
    std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32) ||
        !takesQImagePixels(connection, geometry->depth))
        return false;
    const QImage image =
        frame.convertToFormat(geometry->depth == 32 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const auto width = static_cast<std::uint16_t>(image.width());
    const auto height = static_cast<std::uint16_t>(image.height());

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(connection, geometry->depth, pixmap, id, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, pixmap, 0, nullptr);
    // In strips that fit one request (the server's limit, in 4-byte units, less room for the request's head).
    const std::size_t line = static_cast<std::size_t>(image.bytesPerLine());
    const std::size_t limit = std::size_t(xcb_get_maximum_request_length(connection)) * 4 - 64;
    const int rows = static_cast<int>(std::max<std::size_t>(1, limit / line));
    for (int y = 0; y < height; y += rows) {
        const int count = std::min(rows, height - y);
        xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width, static_cast<std::uint16_t>(count), 0,
                      static_cast<std::int16_t>(y), 0, geometry->depth, static_cast<std::uint32_t>(line * count),
                      image.constScanLine(y));
    }
    xcb_free_gc(connection, gc);
    const std::uint32_t background = pixmap;
    xcb_change_window_attributes(connection, id, XCB_CW_BACK_PIXMAP, &background);
    xcb_flush(connection);
    window.setProperty(kPixmapProperty, QVariant::fromValue(quint32(pixmap)));
    return true;
}

void clear(QWidget& window) {
    const QVariant kept = window.property(kPixmapProperty);
    xcb_connection_t* connection = x11Connection();
    if (!kept.isValid() || !connection)
        return;
    window.setProperty(kPixmapProperty, QVariant());
    const std::uint32_t none = XCB_BACK_PIXMAP_NONE;
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window.winId()), XCB_CW_BACK_PIXMAP, &none);
    xcb_free_pixmap(connection, kept.value<quint32>());
    xcb_flush(connection);
}

} // namespace first_frame_backdrop
