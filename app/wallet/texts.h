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
