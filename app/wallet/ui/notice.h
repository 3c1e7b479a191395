#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace wallet::ui {

// A short message at the bottom of the window on a coloured background (teal for good news, orange for a
// failure), replaced by the next one and gone after a few seconds.
class NoticeBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int visibleMs = 3500;
    static NoticeBar* show(QWidget* context, const QString& text, const QColor& background,
                           Qt::LayoutDirection direction);
    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit NoticeBar(QWidget* window);
    void place();
    QLabel* label_;
    QTimer* hideTimer_;
};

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
    int angle_ = 0;
};

} // namespace wallet::ui
