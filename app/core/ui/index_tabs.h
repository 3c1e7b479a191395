#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// One index tab sticking out of the notebook's right edge: rounded right corners, its title written along it
// (turned a quarter turn clockwise). Its width animates between the selected (44) and resting (36) widths.
class IndexTab final : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabHeight = 145;
    static constexpr int selectedWidth = 44;
    static constexpr int restingWidth = 36;
    static constexpr int animationMs = 180;

    IndexTab(const QColor& color, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const { return title_; }
    void setSelected(bool selected, bool animate = true);
    // The width being drawn (moves during the animation).
    int tabWidth() const { return width_; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor color_;
    QString title_;
    bool selected_ = false;
    int width_ = restingWidth;
    QVariantAnimation* animation_;
};

// The column of the two tabs, centred vertically at the right of the notebook: Planner and Wallet.
class IndexTabsColumn final : public QWidget {
    Q_OBJECT
public:
    explicit IndexTabsColumn(QWidget* parent = nullptr);
    void setEnglish(bool english);
    void setSelectedIndex(int index, bool animate = true);
    IndexTab* tab(int index) const { return index == 0 ? planner_ : wallet_; }

signals:
    void tabChosen(int index);

private:
    IndexTab* planner_;
    IndexTab* wallet_;
};
