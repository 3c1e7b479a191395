#include "host_window.h"

#include "first_frame_picture.h"
#include "host_tray.h"
#include "placement_store.h"
#include "platform/autostart.h"
#include "platform/first_frame_backdrop.h"
#include "window_channel.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSessionManager>
#include <QVBoxLayout>
#include <QWindow>

HostWindow::HostWindow(QWidget* content, engine::BinaryMessenger& messenger, const QString& trayIconFile,
                       QWidget* parent)
    : QWidget(parent), content_(content), tray_(new HostTray(trayIconFile, this)),
      channel_(new WindowChannel(messenger, *this, this)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Velmora AI"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    content_->setParent(this);
    layout->addWidget(content_);
    restorePlacement();

    placementSettle_.setSingleShot(true);
    placementSettle_.setInterval(kPlacementSettleMs);
    connect(&placementSettle_, &QTimer::timeout, this, &HostWindow::savePlacement);

    connect(tray_, &HostTray::showRequested, this, &HostWindow::showFromTray);
    connect(tray_, &HostTray::quitRequested, this, &HostWindow::quitCompletely);
    // The session is ending: save where the window is, and let it close for real.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
        quitting_ = true;
        savePlacement();
    });
}

HostWindow::~HostWindow() {
    tray_->remove();
    delete channel_; // no call of the app reaches a window that is going
    channel_ = nullptr;
}

void HostWindow::restorePlacement() {
    QList<QRect> screens;
    for (QScreen* screen : QGuiApplication::screens())
        screens << screen->geometry();
    QScreen* primary = QGuiApplication::primaryScreen();
    const QRect workArea = primary ? primary->availableGeometry() : QRect(0, 0, 1366, 820);
    const placement::Restore restore = placement::restoredPlacement(placement::loadSaved(), screens, workArea);
    setGeometry(restore.normal);
    restoreMaximized_ = restore.maximized;
}

void HostWindow::start(bool startInTray) {
    QTimer::singleShot(0, this, [this, startInTray] { showFirstFrame(startInTray); });
}

void HostWindow::showFirstFrame(bool startInTray) {
    // The app's first frame is drawn before the window is mapped, so it never appears blank; the
    // drawing also fills the caches that the real first paint then reuses. A window restored maximised gets its
    // size from the window manager: a picture of another size would not fit it, so it opens as before (painted
    // on its first expose). Otherwise the picture's place at the X server is made while the frame is drawn.
    const bool backdrop = !startInTray && !restoreMaximized_;
    if (backdrop)
        first_frame_backdrop::prepare(*this, (QSizeF(size()) * devicePixelRatioF()).toSize());
    const QImage frame = firstFramePicture(*this);
    if (startInTray) {
        tray_->add();
        return;
    }
    if (backdrop && first_frame_backdrop::set(*this, frame)) {
        windowHandle()->installEventFilter(this);
        backdropSet_ = true;
    }
    showFromTray();
    tray_->add(); // after the window: its icon is not needed for the first frame
}

bool HostWindow::eventFilter(QObject* watched, QEvent* event) {
    // The first expose paints the window; once that paint has gone out, the picture behind it goes.
    if (backdropSet_ && watched == windowHandle() && event->type() == QEvent::Expose) {
        windowHandle()->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] {
            backdropSet_ = false;
            first_frame_backdrop::clear(*this);
        });
    }
    return QWidget::eventFilter(watched, event);
}

void HostWindow::showFromTray() {
    if (isMinimized()) {
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
    } else if (!isVisible()) {
        if (restoreMaximized_)
            showMaximized();
        else
            show();
        restoreMaximized_ = false;
    }
    raise();
    activateWindow();
    notifyMaximized();
}

void HostWindow::savePlacement() {
    placementSettle_.stop();
    if (!isVisible())
        return; // a hidden window never overwrites the saved placement
    placement::WindowState state;
    state.maximized = windowState().testFlag(Qt::WindowMaximized);
    state.minimized = isMinimized();
    state.normal = state.maximized ? normalGeometry() : geometry();
    if (!state.normal.isValid())
        state.normal = geometry();
    placement::store(placement::recordToSave(state));
}

void HostWindow::notifyMaximized() {
    const bool maximized = isMaximized();
    if (maximized == lastMaximized_ || !channel_)
        return;
    lastMaximized_ = maximized;
    channel_->sendMaximized(maximized);
}

std::optional<Qt::Edges> HostWindow::edgesForHitTest(int code) {
    switch (code) {
    case 10:
        return Qt::LeftEdge;
    case 11:
        return Qt::RightEdge;
    case 12:
        return Qt::TopEdge;
    case 13:
        return Qt::TopEdge | Qt::LeftEdge;
    case 14:
        return Qt::TopEdge | Qt::RightEdge;
    case 15:
        return Qt::BottomEdge;
    case 16:
        return Qt::BottomEdge | Qt::LeftEdge;
    case 17:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return std::nullopt;
    }
}

void HostWindow::startDrag() {
    if (QWindow* window = windowHandle(); window && isVisible())
        window->startSystemMove();
}

void HostWindow::startResize(int edge) {
    const std::optional<Qt::Edges> edges = edgesForHitTest(edge);
    if (QWindow* window = windowHandle(); window && edges && isVisible() && !isMaximized())
        window->startSystemResize(*edges);
}

void HostWindow::minimize() {
    showMinimized();
}

bool HostWindow::toggleMaximize() {
    if (isMaximized())
        showNormal();
    else
        showMaximized();
    return isMaximized();
}

bool HostWindow::isMaximized() const {
    return windowState().testFlag(Qt::WindowMaximized) && !windowState().testFlag(Qt::WindowMinimized);
}

void HostWindow::hideToTray(bool hint, const QString& title, const QString& body) {
    savePlacement();
    hide();
    if (hint)
        tray_->showBalloon(title, body);
}

void HostWindow::quitCompletely() {
    quitting_ = true;
    savePlacement();
    tray_->remove();
    close();
    emit finished();
}

void HostWindow::setTrayTexts(const QString& open, const QString& quit, const QString& tip) {
    tray_->setTexts(open, quit, tip);
}

void HostWindow::setAutoStart(bool on) {
    autostart::set(on);
}

void HostWindow::closeEvent(QCloseEvent* event) {
    if (quitting_) {
        event->accept();
        return;
    }
    // Closing (the system's close command, Alt+F4) keeps the program running in the tray.
    event->ignore();
    hideToTray(false, {}, {});
}

void HostWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        notifyMaximized();
}

void HostWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible())
        placementSettle_.start();
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible())
        placementSettle_.start();
}
