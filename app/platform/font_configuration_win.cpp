#include "platform/font_configuration.h"

namespace platform {

void loadFontConfigurationAhead() {} // Windows keeps its fonts' configuration in the system, read by then

void waitForFontConfiguration() {}

} // namespace platform
