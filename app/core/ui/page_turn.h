#pragma once

#include <QGraphicsEffect>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

// The page turn: the spread turns about its vertical centre line by (1 - t) x 0.35 rad (negative when turning
// backwards), t running 0 -> 1; a perspective makes the near edge larger.
double pageTurnAngleRadians(double t, bool forward);
QTransform pageTurnTransform(double t, bool forward, const QSizeF& size);

// Draws the widget it is set on (turned) through the page-turn transform while a turn runs, flat otherwise.
// The widget keeps working (its children stay live); only its drawing is transformed. Each frame of a turn draws
// the widget flat into one picture kept for the turn (its pixels on large pages, put in place when the turn's first
// frame asks for them), then that picture through the transform: no frame asks the system for megabytes of fresh
// memory. The picture goes when the turn ends.
class PageTurnEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit PageTurnEffect(QWidget* turned);
    // turning false draws flat; t and forward are read only while turning.
    void setTurn(bool turning, double t, bool forward);
    bool turning() const { return turning_; }

protected:
    void draw(QPainter* painter) override;

private:
    QPointer<QWidget> turned_;
    QImage picture_;
    bool turning_ = false;
    double t_ = 1.0;
    bool forward_ = true;
};
