/*
 * Keeps the ring's colour and angle between repaints, beside the timer that moves it.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QTimer;

namespace wallet::ui {

// A small spinning ring shown while something loads.
class Spinner final : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(const QColor& color, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_;
    QColor color_;
    // In degrees; steps of 30 modulo 360 keep it within 0 to 330.
    int angle_ = 0;
};

} // namespace wallet::ui
