#pragma once

#include <QByteArrayList>
#include <QStringList>

// What the command line asks of the host. Kept in one small function so new options join in one place.
struct HostOptions {
    // Start hidden in the tray: "--tray" anywhere in the arguments, also inside a longer one
    // (case-sensitive).
    bool startInTray = false;
    // The arguments after the program's path, as UTF-8, in order, for the app.
    QByteArrayList appArguments;
};

// `arguments` are the arguments after the program's path.
HostOptions parseHostArguments(const QStringList& arguments);
