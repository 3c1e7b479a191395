#pragma once

#include "core/bilingual.h"

namespace wallet {

// Warnings shared by the wallet dialogs.
namespace warnings {
inline Bilingual badAmount() {
    return {QStringLiteral("⚠️ اكتب المبلغ بالأرقام، مثلاً 50 أو ٥٠"),
            QStringLiteral("⚠️ Enter the amount as a number, e.g. 50")};
}
inline Bilingual accountNameEmpty() {
    return {QStringLiteral("⚠️ اكتب اسم الحساب"), QStringLiteral("⚠️ Enter the account name")};
}
inline Bilingual accountNameTaken() {
    return {QStringLiteral("⚠️ يوجد حساب آخر بنفس الاسم"),
            QStringLiteral("⚠️ Another account already has this name")};
}
// "savings:" begins the references of the savings box, so an account of such a name would be taken for it.
inline Bilingual accountNameReserved() {
    return {
        QStringLiteral(
            "⚠️ لا يمكن أن يبدأ اسم الحساب بـ \u2066savings:\u2069، فهي محجوزة للمدخرات"),
        QStringLiteral("⚠️ An account name cannot begin with \"savings:\"; it is kept for the savings box")};
}
inline Bilingual lastAccount() {
    return {QStringLiteral("⚠️ هذا آخر حساب ولا يمكن حذفه. يمكنك تغيير اسمه."),
            QStringLiteral("⚠️ This is the last account and cannot be deleted. You can rename it.")};
}
inline Bilingual expenseCategoryEmpty() {
    return {QStringLiteral("⚠️ اكتب نوع المصروف"),
            QStringLiteral("⚠️ Enter the expense category")};
}
inline Bilingual depositSourceEmpty() {
    return {QStringLiteral("⚠️ اكتب مصدر الإيداع"),
            QStringLiteral("⚠️ Enter the deposit source")};
}
inline Bilingual descriptionEmpty() {
    return {QStringLiteral("⚠️ اكتب الوصف"), QStringLiteral("⚠️ Enter a description")};
}
} // namespace warnings

} // namespace wallet
