#pragma once

#include <QGraphicsEffect>
#include <QSizeF>
#include <QTransform>

// The page turn: the spread turns about its vertical centre line by (1 - t) x 0.35 rad (negative when turning
// backwards), t running 0 -> 1; a perspective makes the near edge larger.
double pageTurnAngleRadians(double t, bool forward);
QTransform pageTurnTransform(double t, bool forward, const QSizeF& size);

// Draws the widget it is set on through the page-turn transform while a turn runs, flat otherwise.
// The widget keeps working (its children stay live); only its drawing is transformed.
class PageTurnEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit PageTurnEffect(QObject* parent = nullptr);
    // turning false draws flat; t and forward are read only while turning.
    void setTurn(bool turning, double t, bool forward);
    bool turning() const { return turning_; }

protected:
    void draw(QPainter* painter) override;

private:
    bool turning_ = false;
    double t_ = 1.0;
    bool forward_ = true;
};
