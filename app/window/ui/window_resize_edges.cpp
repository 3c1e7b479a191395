/*
 * Lays invisible grips over the content and turns a left-button drag on one into a resize request
 * to the host window. A grip remembers the press, then either the first real movement sends the
 * request or the release replays the click on the widget underneath. The wrapper creates the
 * grips, repositions them on every resize, and hides or shows them as the shared maximised state
 * changes.
 */
#include "window/ui/window_resize_edges.h"

#include "window/window_control.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

ResizeGrip::ResizeGrip(int edge, Qt::CursorShape cursor, QWidget* parent) : QWidget(parent), edge_(edge) {
    setObjectName(QStringLiteral("resizeGrip%1").arg(edge));
    setCursor(cursor);
}

void ResizeGrip::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    pressGlobal_ = event->globalPosition().toPoint();
}

void ResizeGrip::mouseMoveEvent(QMouseEvent* event) {
    // A move event can arrive with the pointer still on the pressed pixel; it must not turn a
    // click into a resize.
    if (!pressed_ || event->globalPosition().toPoint() == pressGlobal_)
        return;
    // Cleared before the request, so one press asks for one resize and a later release is not
    // replayed as a click.
    pressed_ = false;
    WindowControl::call("startResize", engine::EncodableMap{{"edge", static_cast<std::int32_t>(edge_)}});
}

void ResizeGrip::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_)
        return;
    pressed_ = false;
    passClickThrough(event);
}

// Finds the widget under the grip and sends it a press and a release at the same global point,
// each translated to its own coordinates.
void ResizeGrip::passClickThrough(QMouseEvent* release) {
    QWidget* top = window();
    // childAt skips widgets that are transparent for mouse events; without this it would find the
    // grip itself. The attribute is restored right after the lookup, or the grip would stop
    // receiving presses.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    const QPoint global = release->globalPosition().toPoint();
    QWidget* target = top->childAt(top->mapFromGlobal(global));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (!target || qobject_cast<ResizeGrip*>(target))
        return;
    const QPointF local = target->mapFromGlobal(release->globalPosition());
    QMouseEvent press(QEvent::MouseButtonPress, local, release->globalPosition(), Qt::LeftButton, Qt::LeftButton,
                      release->modifiers());
    // The buttons argument is the state after the event: left held for the press, none for the
    // release.
    QMouseEvent up(QEvent::MouseButtonRelease, local, release->globalPosition(), Qt::LeftButton, Qt::NoButton,
                   release->modifiers());
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &up);
}

WindowResizeEdges::WindowResizeEdges(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the content a child of this widget before the grips exist, so they are
    // created above it.
    layout->addWidget(child_);
    // Stacking order of the table: the four edges, then the corners on top of them.
    const std::pair<Edge, Qt::CursorShape> order[] = {
        {Top, Qt::SizeVerCursor},          {Bottom, Qt::SizeVerCursor},       {Left, Qt::SizeHorCursor},
        {Right, Qt::SizeHorCursor},        {TopLeft, Qt::SizeFDiagCursor},    {TopRight, Qt::SizeBDiagCursor},
        {BottomLeft, Qt::SizeBDiagCursor}, {BottomRight, Qt::SizeFDiagCursor}};
    for (const auto& [edge, cursor] : order)
        grips_ << new ResizeGrip(edge, cursor, this);
    MaximizedNotifier& maximized = WindowControl::maximized();
    connect(&maximized, &MaximizedNotifier::changed, this, &WindowResizeEdges::applyMaximized);
    // The signal fires only on a change, so the current value has to be applied once by hand.
    applyMaximized(maximized.value());
}

// isHidden reports the explicit hide, not whether the window is on screen, so the answer holds
// before the first show. The grips are hidden together, so the first stands for all.
bool WindowResizeEdges::gripsShown() const {
    return !grips_.isEmpty() && !grips_.first()->isHidden();
}

void WindowResizeEdges::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeGrips();
}

// Edges stop one corner size short of each end and so meet the corners without overlapping. At 800
// × 600 the top grip is 780 × 5 at (10, 0), the right one 5 × 580 at (795, 10), and the bottom
// right corner 10 × 10 at (790, 590).
void WindowResizeEdges::placeGrips() {
    const int w = width(), h = height(), e = kEdgeWidth, c = kCornerSize;
    for (ResizeGrip* grip : grips_) {
        switch (grip->edge()) {
        case Top:
            grip->setGeometry(c, 0, w - 2 * c, e);
            break;
        case Bottom:
            grip->setGeometry(c, h - e, w - 2 * c, e);
            break;
        case Left:
            grip->setGeometry(0, c, e, h - 2 * c);
            break;
        case Right:
            grip->setGeometry(w - e, c, e, h - 2 * c);
            break;
        case TopLeft:
            grip->setGeometry(0, 0, c, c);
            break;
        case TopRight:
            grip->setGeometry(w - c, 0, c, c);
            break;
        case BottomLeft:
            grip->setGeometry(0, h - c, c, c);
            break;
        default:
            grip->setGeometry(w - c, h - c, c, c);
            break;
        }
        // Raising in list order keeps the grips above the content and the corners last, on top.
        grip->raise();
    }
}

void WindowResizeEdges::applyMaximized(bool maximized) {
    // A maximised window cannot be resized from its edges: no grips then.
    for (ResizeGrip* grip : grips_)
        grip->setHidden(maximized);
    if (!maximized)
        placeGrips();
}
