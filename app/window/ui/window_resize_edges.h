#pragma once

#include <QPoint>
#include <QWidget>

// One invisible grip along an edge or in a corner of the frameless window. A drag that starts on it (the
// first movement of a pressed button) asks the host for the system's resize from that edge ("startResize"
// with the edge's hit-test code). A click that does not move is handed to whatever lies beneath, so the
// grip takes nothing away from the content under it.
class ResizeGrip final : public QWidget {
    Q_OBJECT
public:
    ResizeGrip(int edge, Qt::CursorShape cursor, QWidget* parent);
    int edge() const { return edge_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void passClickThrough(QMouseEvent* release);

    int edge_;
    bool pressed_ = false;
    QPoint pressGlobal_;
};

// Wraps every screen of the app: the content fills it, and while the window is not maximised eight grips,
// 5 wide along the edges and 10 × 10 in the corners (corners on top), let the user resize the window.
class WindowResizeEdges final : public QWidget {
    Q_OBJECT
public:
    // Hit-test codes of the edges and corners, as the host's resize expects them.
    enum Edge {
        Left = 10,
        Right = 11,
        Top = 12,
        TopLeft = 13,
        TopRight = 14,
        Bottom = 15,
        BottomLeft = 16,
        BottomRight = 17
    };
    static constexpr int kEdgeWidth = 5;
    static constexpr int kCornerSize = 10;

    explicit WindowResizeEdges(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }
    // The grips, in stacking order (the corners last, on top).
    const QList<ResizeGrip*>& grips() const { return grips_; }
    // The grips are there (the window is not maximised).
    bool gripsShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeGrips();
    void applyMaximized(bool maximized);

    QWidget* child_;
    QList<ResizeGrip*> grips_;
};
