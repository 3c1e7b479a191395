#pragma once

#include "core/local_date_time.h"
#include "wallet/installments.h"
#include "wallet/texts.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct NotebookData;
struct WalletAccount;
struct InstallmentPlan;

// The state of the add-plan dialog: the linked account, the typed title, total and payment amount, the payments
// added so far and the due date the next one gets. "Add" and "Save Installments" check it in a fixed order and
// name the first problem; the dialog stays open with everything as typed.
namespace wallet {

class PlanForm {
public:
    // The first account is picked; the first payment falls due 30 days after `now`.
    PlanForm(const NotebookData& data, const LocalDateTime& now);

    // Account picker entries: name (symbol).
    QStringList accountChoices() const;
    void setAccountIndex(int index);
    const WalletAccount& account() const;
    QString symbol() const;

    QString titleText;
    QString totalText;
    QString paymentText;

    const LocalDateTime& nextDue() const { return nextDue_; }
    // A date picked in the dialog replaces the next due date, at midnight.
    void setNextDue(const QDate& day) { nextDue_ = LocalDateTime(day); }

    const std::vector<PaymentDraft>& payments() const { return payments_; }
    void removePayment(int index);

    double sum() const;   // of the payments added
    double total() const; // the typed total, 0 when it is not a number
    // Green only when the total is above zero and the payments add up to it.
    bool sumMatches() const;
    Bilingual sumLine() const;              // "Sum: 200.00 / 300.00 $"
    Bilingual paymentsHeading() const;      // "Added Payments (2):"
    Bilingual paymentLine(int index) const; // "Payment: 100.00 $"
    Bilingual dueLine(int index) const;     // "Due Date: 16/1/2027"

    Bilingual totalLabel() const;
    Bilingual paymentLabel() const;

    struct Message {
        Bilingual text;
        bool red = true; // "Enter total amount first." is a plain message
    };
    // Appends a payment of the typed amount on the next due date, empties the amount and moves the next due
    // date 30 days on; or names why not.
    std::optional<Message> add();

    // Why "Save Installments" cannot save yet, or nothing.
    std::optional<Bilingual> saveProblem() const;
    // Saves the plan with its reminders; the caller has checked saveProblem().
    InstallmentPlan& save(NotebookData& data, bool english) const;

private:
    const NotebookData& data_;
    int accountIndex_ = 0;
    LocalDateTime nextDue_;
    std::vector<PaymentDraft> payments_;
};

// The due dates of a new plan's payments move on by this many seconds each.
inline constexpr qint64 kPaymentSpacingSeconds = 2'592'000;
// Payments may miss the total by less than this when saving (a cent split three ways).
inline constexpr double kPlanSumTolerance = 0.01;

} // namespace wallet
