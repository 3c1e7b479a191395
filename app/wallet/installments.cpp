#include "wallet/installments.h"

#include "core/notebook_data.h"
#include "wallet/accounts.h"
#include "wallet/amounts.h"

#include <algorithm>

namespace wallet {

InstallmentPlan* planById(const NotebookData& data, const std::optional<QString>& id) {
    if (!id)
        return nullptr;
    for (const auto& plan : data.installments)
        if (plan->id == *id)
            return plan.get();
    return nullptr;
}

namespace {

QString planSymbol(const NotebookData& data, const InstallmentPlan& plan) {
    const WalletAccount* account = accountByName(data, plan.accountName);
    return account ? account->currency->symbol : QString();
}

} // namespace

bool setPaymentPaid(NotebookData& data, InstallmentPlan& plan, int index, bool paid, bool english,
                    const QString& date) {
    if (index < 0 || std::size_t(index) >= plan.payments.size())
        return false;
    InstallmentPayment& payment = *plan.payments[std::size_t(index)];
    if (payment.isPaid == paid)
        return false;
    WalletAccount* account = accountByName(data, plan.accountName);
    if (paid) {
        const QString title = (english ? QStringLiteral("Installment Payment") : QStringLiteral("دفعة قسط")) +
                              QStringLiteral(": %1 (%2/%3)").arg(plan.title).arg(index + 1).arg(plan.payments.size());
        auto tx = std::make_unique<WalletTransaction>(plan.accountName, payment.amount, date, true,
                                                      planSymbol(data, plan), title,
                                                      english ? QStringLiteral("Installment") : QStringLiteral("قسط"));
        payment.paidTxId = tx->id;
        data.transactions.insert(data.transactions.begin(), std::move(tx));
        if (account)
            account->balance -= payment.amount;
        payment.isPaid = true;
    } else {
        std::erase_if(data.transactions, [&](const auto& tx) { return payment.paidTxId == tx->id; });
        if (account)
            account->balance += payment.amount;
        payment.isPaid = false;
        payment.paidTxId.reset();
    }
    return true;
}

Bilingual unpayQuestion(const NotebookData& data, const InstallmentPlan& plan, int index) {
    const QString amount = money(plan.payments[std::size_t(index)]->amount, planSymbol(data, plan));
    return {QStringLiteral("هل تريد إعادة الدفعة %1 من \"%2\" إلى غير مدفوعة؟\nسيُعاد مبلغ %3 إلى الحساب.")
                .arg(QString::number(index + 1), plan.title, amount),
            QStringLiteral("Mark payment %1 of \"%2\" as not paid?\n%3 will go back to the account.")
                .arg(QString::number(index + 1), plan.title, amount)};
}

Bilingual unpayConfirmLabel() { return {QStringLiteral("نعم، أعِدها"), QStringLiteral("Yes, undo it")}; }

} // namespace wallet
