#include "wallet/plan_form.h"

#include "core/notebook_data.h"
#include "wallet/amounts.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace wallet {

namespace {

// Amounts typed with cents do not add up exactly in binary (0.1 + 0.2 is not 0.3), so "equals the total" and
// "goes beyond the total" ignore the rounding noise of the figures compared and nothing more: a unit in the last
// place of the larger one for each figure read or summed, which bounds what typing and adding doubles can be
// off by. A difference a user can type (a cent, or 4 in a total of 5,000,000,000) is well above it at any
// realistic size. The 0.01 allowance of saving is separate.
bool above(double value, double limit, std::size_t terms) {
    const double magnitude = std::max(std::fabs(value), std::fabs(limit));
    const double noise = double(terms + 1) * std::numeric_limits<double>::epsilon() * magnitude;
    return value - limit > noise;
}
bool same(double a, double b, std::size_t terms) {
    return !above(a, b, terms) && !above(b, a, terms);
}

} // namespace

PlanForm::PlanForm(const NotebookData& data, const LocalDateTime& now)
    : data_(data), nextDue_(now.addSecs(kPaymentSpacingSeconds)) {}

QStringList PlanForm::accountChoices() const {
    QStringList choices;
    for (const auto& account : data_.accounts)
        choices << account->name + QStringLiteral(" (") + account->currency->symbol + u')';
    return choices;
}

void PlanForm::setAccountIndex(int index) {
    if (index >= 0 && std::size_t(index) < data_.accounts.size())
        accountIndex_ = index;
}

const WalletAccount& PlanForm::account() const {
    // Accounts are never empty; a sync that removed some while the dialog was open falls back to the last one.
    return *data_.accounts[std::min(std::size_t(accountIndex_), data_.accounts.size() - 1)];
}

QString PlanForm::symbol() const {
    return account().currency->symbol;
}

void PlanForm::removePayment(int index) {
    if (index >= 0 && std::size_t(index) < payments_.size())
        payments_.erase(payments_.begin() + index);
}

double PlanForm::sum() const {
    double sum = 0.0;
    for (const PaymentDraft& payment : payments_)
        sum += payment.amount;
    return sum;
}

double PlanForm::total() const {
    return parseAmount(totalText).value_or(0.0);
}

bool PlanForm::sumMatches() const {
    return total() > 0 && same(sum(), total(), payments_.size());
}

Bilingual PlanForm::sumLine() const {
    const QString figures = QStringLiteral(": ") + amountText(sum()) + QStringLiteral(" / ") + money(total(), symbol());
    return {QStringLiteral("المجموع") + figures, QStringLiteral("Sum") + figures};
}

Bilingual PlanForm::paymentsHeading() const {
    const QString count = QString::number(payments_.size());
    return {QStringLiteral("الأقساط المضافة (%1):").arg(count), QStringLiteral("Added Payments (%1):").arg(count)};
}

Bilingual PlanForm::paymentLine(int index) const {
    const QString amount = QStringLiteral(": ") + money(payments_[std::size_t(index)].amount, symbol());
    return {QStringLiteral("قيمة القسط") + amount, QStringLiteral("Payment") + amount};
}

Bilingual PlanForm::dueLine(int index) const {
    const QString due = QStringLiteral(": ") + fmtDate(payments_[std::size_t(index)].dueDate.date());
    return {QStringLiteral("تاريخ الاستحقاق") + due, QStringLiteral("Due Date") + due};
}

Bilingual PlanForm::totalLabel() const {
    return {QStringLiteral("إجمالي المبلغ (%1)").arg(symbol()), QStringLiteral("Total Amount (%1)").arg(symbol())};
}

Bilingual PlanForm::paymentLabel() const {
    return {QStringLiteral("قيمة القسط (%1)").arg(symbol()), QStringLiteral("Payment (%1)").arg(symbol())};
}

std::optional<PlanForm::Message> PlanForm::add() {
    const double total = this->total();
    const double sum = this->sum();
    if (!(total > 0))
        return Message{{QStringLiteral("أدخل إجمالي المبلغ الكلي أولاً."), QStringLiteral("Enter total amount first.")},
                       false};
    if (!above(total, sum, payments_.size()))
        return Message{
            {QStringLiteral(
                 "⚠️ اكتمل مبلغ الأقساط بالكامل! لا يمكن إضافة دفعات إضافية."),
             QStringLiteral("⚠️ Installments total reached! Cannot add more payments.")}};
    const double amount = parseAmount(paymentText).value_or(0.0);
    if (!(amount > 0))
        return Message{warnings::badAmount()};
    if (above(sum + amount, total, payments_.size() + 1)) {
        const QString left = money(total - sum, symbol());
        return Message{
            {QStringLiteral("⚠️ تجاوزت الإجمالي! المتبقي المسموح به هو ") + left,
             QStringLiteral("⚠️ Exceeded total! Remaining allowed: ") + left}};
    }
    payments_.push_back({amount, nextDue_});
    paymentText.clear();
    nextDue_ = nextDue_.addSecs(kPaymentSpacingSeconds);
    return std::nullopt;
}

std::optional<Bilingual> PlanForm::saveProblem() const {
    if (titleText.trimmed().isEmpty())
        return warnings::installmentTitleEmpty();
    if (!(total() > 0))
        return warnings::badAmount();
    if (payments_.empty())
        return Bilingual{QStringLiteral("⚠️ أضف دفعة واحدة على الأقل"),
                         QStringLiteral("⚠️ Add at least one payment")};
    const double diff = total() - sum();
    if (std::fabs(diff) >= kPlanSumTolerance) {
        const QString figure = money(diff, symbol());
        return Bilingual{
            QStringLiteral("⚠️ مجموع الدفعات ناقص %1 عن المبلغ الكامل").arg(figure),
            QStringLiteral("⚠️ Payments are %1 short of the total").arg(figure)};
    }
    return std::nullopt;
}

InstallmentPlan& PlanForm::save(NotebookData& data, bool english) const {
    return addPlan(data, titleText, account().name, total(), payments_, english);
}

} // namespace wallet
