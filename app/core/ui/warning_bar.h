#pragma once

#include <QWidget>

class QLabel;
class QTimer;

// The message bar at the bottom of a window: red accent, shown for a few seconds, replaced by the next one.
class WarningBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleMs = 3500;
    // Shows the text at the bottom of the context's window, over everything else in it.
    static WarningBar* show(QWidget* context, const QString& text, Qt::LayoutDirection direction);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WarningBar(QWidget* window);
    void place();

    QLabel* label_;
    QTimer* hideTimer_;
};
