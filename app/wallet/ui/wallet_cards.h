#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

// The cards of the wallet's accounts row: one per account, the savings box and the add-account card.
// Each is painted on the page and reports a click with its global position (menus open there).
namespace wallet::ui {

class ClickableCard : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
signals:
    void clicked(const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintCardBackground(QPainter& painter, const QColor& fill, const QColor& border) const;
    bool hovered_ = false;
};

class AccountCard final : public ClickableCard {
    Q_OBJECT
public:
    AccountCard(QString name, QString code, QString balance, QString currencyName, const QColor& ink, QWidget* parent);
    QSize sizeHint() const override { return {190, 96}; }
    const QString& balanceText() const { return balance_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_, code_, balance_, currencyName_;
    QColor ink_;
};

class SavingsCard final : public ClickableCard {
    Q_OBJECT
public:
    SavingsCard(QString title, QStringList lines, const QColor& ink, QWidget* parent);
    QSize sizeHint() const override;
    // The money lines fill one column, or two when there are more than three; rows go on down as needed.
    int columnCount() const;
    int rowCount() const;
    const QStringList& lines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static constexpr int linesTop = 34; // below the title
    static constexpr int lineHeight = 20;
    QString title_;
    QStringList lines_;
    QColor ink_;
};

class AddAccountCard final : public ClickableCard {
    Q_OBJECT
public:
    AddAccountCard(QString title, QString subtitle, const QColor& ink, QWidget* parent);
    QSize sizeHint() const override { return {170, 96}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_, subtitle_;
    QColor ink_;
};

} // namespace wallet::ui
