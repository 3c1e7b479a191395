#include "platform/session_bus.h"

#include <QDBusConnection>

SessionBusAhead::SessionBusAhead(std::function<void()> then)
    : connecting_([then = std::move(then)] {
          QDBusConnection::sessionBus();
          if (then)
              then();
      }) {}

SessionBusAhead::~SessionBusAhead() {
    connecting_.join();
}
