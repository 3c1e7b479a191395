#pragma once

#include <QString>
#include <QStringList>

namespace engine {
class BinaryMessenger;
}

// What the host handed the app at start: its end of the window channel, the assets folder and
// the command line. Null messenger when the app runs without a host (tests, a dev runner):
// window calls then find no handler and do nothing.
struct AppContext {
    engine::BinaryMessenger* messenger = nullptr;
    QString assetsDir;
    QStringList arguments;

    static AppContext& instance();
};
