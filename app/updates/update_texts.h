#pragma once

#include "core/bilingual.h"

// The texts of the update offer, the download progress and its failure, in both languages.
namespace updates::texts {

inline Bilingual offerTitle() {
    return {QStringLiteral("يتوفر إصدار جديد"), QStringLiteral("A new version is available")};
}
inline Bilingual offerLine(const QString& offered, const QString& running) {
    return {QStringLiteral("الإصدار ") + offered + QStringLiteral(" جاهز (لديك ") + running + QStringLiteral(")."),
            QStringLiteral("Version ") + offered + QStringLiteral(" is ready (you have ") + running +
                QStringLiteral(").")};
}
inline Bilingual offerNote() {
    return {QStringLiteral("بياناتك تبقى كما هي. سيُغلق البرنامج قليلاً ثم يفتح من جديد."),
            QStringLiteral("Your data stays as it is. The app closes for a moment and opens again.")};
}
inline Bilingual later() {
    return {QStringLiteral("لاحقاً"), QStringLiteral("Later")};
}
inline Bilingual updateNow() {
    return {QStringLiteral("تحديث الآن"), QStringLiteral("Update now")};
}
inline Bilingual progressTitle() {
    return {QStringLiteral("جارٍ تنزيل التحديث…"), QStringLiteral("Downloading the update…")};
}
inline Bilingual failure() {
    return {QStringLiteral("تعذّر تنزيل التحديث. سنحاول لاحقاً."),
            QStringLiteral("Could not download the update. We will try later.")};
}
// The percentage under the progress bar: the fraction × 100 to the nearest whole number, then "%".
inline QString percentText(double fraction) {
    return QString::number(qRound(fraction * 100.0)) + QLatin1Char('%');
}

} // namespace updates::texts
