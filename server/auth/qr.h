#pragma once

#include <string>
#include <string_view>

namespace velmora::server::auth {

// "data:image/png;base64,..." of a QR code holding `text` (black modules on white, with the quiet zone).
std::string qrDataUrl(std::string_view text);

} // namespace velmora::server::auth
