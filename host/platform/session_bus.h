#pragma once

#include <functional>
#include <thread>

// Connects the program to the desktop's session bus on a thread of its own, once the application object exists.
// Qt's accessibility support on Linux connects to that bus the first time a widget's text changes or a widget shows
// (the first screen's header, while the app builds it) and waits for the connection on the main thread: on a desktop
// a few round trips to the bus, and where no bus is named the D-Bus library tries to start one, which copies the whole
// process (a fork) while the main thread waits and leaves every page of it to be copied again on its next write.
// Made ahead on another thread, the main thread finds the connection made, and such a copy is taken of a smaller
// process. `then` runs on that thread once the connection is made or has failed. Elsewhere (Windows) there is no
// connection to make, and `then` runs on the thread at once.
// Where no session bus can be reached, says so to the D-Bus library before it looks for one. With no bus named in
// the environment and none at the user's standard place ($XDG_RUNTIME_DIR/bus), the library runs dbus-launch to
// start one, forking the process first; where that program is not installed the fork only finds it missing. Then
// the standard place is named as the bus: the connection fails at once, as it would have, with no fork. Programs
// this one starts see the same environment and find no bus either way. Changes the environment: called before any
// thread starts. Does nothing elsewhere (Windows).
void nameUnreachableSessionBus();

class SessionBusAhead {
public:
    explicit SessionBusAhead(std::function<void()> then); // needs the application object
    ~SessionBusAhead();                                   // waits for the thread (long done by then)
    SessionBusAhead(const SessionBusAhead&) = delete;
    SessionBusAhead& operator=(const SessionBusAhead&) = delete;

private:
    std::thread connecting_;
};
