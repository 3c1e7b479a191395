#pragma once

#include "window_ops.h"

#include <QTimer>
#include <QWidget>

#include <optional>

class HostTray;
class WindowChannel;

namespace engine {
class BinaryMessenger;
}

// The program's only top-level window: frameless, its whole area the app's root widget, which draws
// its own caption, window buttons and resize grips. It opens at the saved placement (or centred),
// is shown only once the app's first frame has been drawn (and, on X11, with that frame already in
// it: platform/first_frame_backdrop.h), hides to the tray instead of closing,
// keeps the app told whether it is maximised, and saves its placement when a move or resize ends,
// before hiding and before quitting (never while hidden).
class HostWindow final : public QWidget, public WindowOps {
    Q_OBJECT
public:
    static constexpr int kPlacementSettleMs = 400; // quiet time after the last move/resize step

    // The window takes the content; the channel is installed on `messenger` (the host's end).
    HostWindow(QWidget* content, engine::BinaryMessenger& messenger, const QString& trayIconFile,
               QWidget* parent = nullptr);
    ~HostWindow() override;

    // Draws the first frame, then shows the window unless started for the tray (then only the tray
    // icon appears). Runs on the next turn of the event loop.
    void start(bool startInTray);

    // Shows the window from the tray or from minimised (maximised again when it was) and brings it
    // to the front.
    void showFromTray();
    void savePlacement();
    void notifyMaximized();

    // WindowOps, the requests of the app over the window channel.
    void startDrag() override;
    void startResize(int edge) override;
    void minimize() override;
    bool toggleMaximize() override;
    bool isMaximized() const override;
    void hideToTray(bool hint, const QString& title, const QString& body) override;
    void quitCompletely() override;
    void setTrayTexts(const QString& open, const QString& quit, const QString& tip) override;
    void setAutoStart(bool on) override;

    HostTray& tray() const { return *tray_; }
    bool quitting() const { return quitting_; }
    bool restoreMaximized() const { return restoreMaximized_; }

    // The system resize edges for a hit-test code of the channel (10 left … 17 bottom-right).
    static std::optional<Qt::Edges> edgesForHitTest(int code);

signals:
    // A complete quit: the program ends its event loop with exit code 0.
    void finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restorePlacement();
    void showFirstFrame(bool startInTray);

    QWidget* content_;
    HostTray* tray_;
    WindowChannel* channel_;
    QTimer placementSettle_;
    bool quitting_ = false;
    bool restoreMaximized_ = false;
    bool lastMaximized_ = false;
    bool backdropSet_ = false; // the first frame's picture is the window's background until its first paint
};
