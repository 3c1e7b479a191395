#include "platform/session_bus.h"

void nameUnreachableSessionBus() {}

// Qt's accessibility support on Windows talks to the system directly: there is no bus to connect to ahead.
SessionBusAhead::SessionBusAhead(std::function<void()> then)
    : connecting_([then = std::move(then)] {
          if (then)
              then();
      }) {}

SessionBusAhead::~SessionBusAhead() {
    connecting_.join();
}
