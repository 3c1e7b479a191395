/*
 * Reports the desktop session's autostart folder as the place used here.
 */
#include "platform/autostart_place.h"

namespace platform {

AutoStartPlace autoStartPlace() {
    return AutoStartPlace::DesktopSession;
}

} // namespace platform
