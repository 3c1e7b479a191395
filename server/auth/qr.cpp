/*
 * Renders a text as a QR code and returns it as a PNG inside a data URL. The text becomes a square
 * matrix of modules, which is scaled up and written row by row through libpng into a string, then
 * Base64-encoded. A failure in either library surfaces as std::runtime_error.
 */
#include "auth/qr.h"

#include "auth/crypto.h"

#include <png.h>
#include <qrencode.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace velmora::server::auth {

namespace {

constexpr int moduleSize = 6; // pixels per module: sharp at the 150 px the app shows
constexpr int quietZone = 4;  // modules of white around the code, as scanners expect

void appendToString(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

std::string encodePng(const QRcode& code) {
    // A code 21 modules wide gives (21 + 8) * 6 = 174 pixels a side.
    const int side = (code.width + 2 * quietZone) * moduleSize;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png setup failed");
    }
    // Has to stay above setjmp: libpng reports errors by longjmp, which runs no destructors for
    // objects created after that point.
    std::vector<png_byte> row(static_cast<std::size_t>(side));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png encoding failed");
    }
    png_set_write_fn(png, &out, appendToString, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(side), static_cast<png_uint_32>(side), 8, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y) {
        // Pixels 0 to 23 map to modules -4 to -1, the quiet zone, and pixel 24 starts module 0.
        int my = y / moduleSize - quietZone;
        for (int x = 0; x < side; ++x) {
            int mx = x / moduleSize - quietZone;
            // Only bit 0 of a module byte is its colour; libqrencode uses the higher bits for
            // other marks.
            bool dark =
                mx >= 0 && my >= 0 && mx < code.width && my < code.width && (code.data[my * code.width + mx] & 1);
            row[static_cast<std::size_t>(x)] = dark ? 0 : 255;
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

std::string qrDataUrl(std::string_view text) {
    std::string input(text);
    // The library needs a NUL-terminated string, hence the copy in input. Version 0 lets it pick
    // the smallest code that fits.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString(input.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code)
        throw std::runtime_error("QR encoding failed");
    return "data:image/png;base64," + base64Encode(encodePng(*code));
}

} // namespace velmora::server::auth
