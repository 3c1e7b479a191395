#pragma once

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class TarnwickScreenState;

namespace wallet {
class HistoryList;
}

namespace wallet::ui {

class Spinner;

// The wallet page: header with the rates line, the totals line, the accounts row (cards, savings box, add card),
// the action buttons, and the history list taking the remaining height. It keeps no data of its own: a change of
// the screen state redraws the parts that show what changed; while the page is hidden nothing is redrawn, and it is
// redrawn once in full when it shows again.
class WalletSpreadView final : public QWidget {
    Q_OBJECT
public:
    explicit WalletSpreadView(TarnwickScreenState& state, QWidget* parent = nullptr);

    // Redraws from the state what the state's change() touched (everything outside a change's emission).
    void refresh();
    HistoryList* history() const { return history_; }

    // Seams for the parts that arrive with the installments and the report: extra figures on the totals line
    // and extra action buttons (added after the built-in ones, rebuilt with the language).
    std::function<QString(const TarnwickScreenState&)> extraTotals;
    std::function<void(QBoxLayout* slot)> buildInstallments;

public slots:
    void refreshRatesNow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildCards();
    void makeActions();
    void relabelActions(bool english, bool darkPaper);
    void rebuildInstallments();
    QColor ink() const;

    TarnwickScreenState& state_;
    QLabel* title_;
    QLabel* ratesIcon_;
    QLabel* ratesText_;
    QToolButton* refreshButton_;
    Spinner* spinner_;
    QLabel* totals_;
    QWidget* cards_;
    QWidget* actions_;
    QPushButton* expenseButton_ = nullptr;
    QPushButton* installmentButton_ = nullptr;
    QPushButton* depositButton_ = nullptr;
    QPushButton* transferButton_ = nullptr;
    QPushButton* reportButton_ = nullptr;
    QWidget* installments_ = nullptr;
    QDate builtDay_;
    QWidget* divider_;
    QLabel* historyHeading_;
    HistoryList* history_;
    int builtLanguage_ = -1;
    int builtTheme_ = -1;
    bool stale_ = false; // a change arrived while the page was hidden
};

} // namespace wallet::ui
