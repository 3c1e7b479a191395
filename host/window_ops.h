#pragma once

#include <QString>

// What the window channel asks of the host window and its tray icon. The host window implements
// it; channel tests put a recording double in its place.
class WindowOps {
public:
    virtual ~WindowOps() = default;

    // Hand the pointer to the system's own move or resize (edge: 10 left … 17 bottom-right).
    virtual void startDrag() = 0;
    virtual void startResize(int edge) = 0;
    virtual void minimize() = 0;
    // Maximise, or restore when maximised; true when maximised afterwards.
    virtual bool toggleMaximize() = 0;
    virtual bool isMaximized() const = 0;
    // Save the placement and hide; the balloon is shown when asked for and the tray icon is there.
    virtual void hideToTray(bool hint, const QString& title, const QString& body) = 0;
    virtual void quitCompletely() = 0;
    virtual void setTrayTexts(const QString& open, const QString& quit, const QString& tip) = 0;
    virtual void setAutoStart(bool on) = 0;
};
