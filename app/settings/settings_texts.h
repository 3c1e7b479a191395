/*
 * Supplies the wording of the settings dialog, nearly all of it as pairs with Arabic first and
 * English second. SettingsDialog::refresh asks for the pairs again at each state change and picks
 * a side with in(english), so a language switch needs nothing here. The choice functions take the
 * stored value, not the button's position.
 */
#pragma once

#include "core/bilingual.h"
#include "platform/autostart_place.h"

// The texts of the settings dialog, in both languages.
namespace settings::texts {

inline Bilingual title() {
    return {QStringLiteral("إعدادات المفكرة والذكاء الاصطناعي"), QStringLiteral("Planner & AI Settings")};
}
inline Bilingual languageLabel() {
    return {QStringLiteral("🌐 لغة التطبيق (Language):"), QStringLiteral("🌐 App Language:")};
}
inline Bilingual weekLabel() {
    return {QStringLiteral("📅 أول يوم بالأسبوع (بالتقويم):"), QStringLiteral("📅 First day of the week:")};
}
// Saturday (6), Sunday (7), Monday (1): the buttons' order.
inline Bilingual weekChoice(int weekday) {
    switch (weekday) {
    case 6:
        return {QStringLiteral("السبت"), QStringLiteral("Saturday")};
    case 7:
        return {QStringLiteral("الأحد"), QStringLiteral("Sunday")};
    // Monday's 1 arrives here, as would any number without a case: the third week button passes
    // kWeekdays[2] = 1 and reads "Monday".
    default:
        return {QStringLiteral("الاثنين"), QStringLiteral("Monday")};
    }
}
inline Bilingual paperLabel() {
    return {QStringLiteral("لون ورق المفكرة:"), QStringLiteral("Paper Theme:")};
}
inline Bilingual paperChoice(int theme) {
    switch (theme) {
    case 0:
        return {QStringLiteral("كريمي دافئ"), QStringLiteral("Warm Cream")};
    case 1:
        return {QStringLiteral("أبيض ناصع"), QStringLiteral("Pure White")};
    // Theme 2 lands here along with any unknown number, so a new theme would read "Dark Mode"
    // until it gets its own case.
    default:
        return {QStringLiteral("ليلي داكن"), QStringLiteral("Dark Mode")};
    }
}
inline Bilingual currencyLabel() {
    return {QStringLiteral("العملة الافتراضية للحساب الرئيسي:"), QStringLiteral("Default Currency for Main Account:")};
}
// What the switch does where the program runs: Windows' start entry next to the clock, or the desktop
// session's autostart elsewhere.
inline Bilingual autoStartLabel(platform::AutoStartPlace place = platform::autoStartPlace()) {
    // The default argument is evaluated at each call; passing a place explicitly gives that
    // place's wording on whatever system the program runs.
    if (place == platform::AutoStartPlace::WindowsStartup)
        return {QStringLiteral("🖥️ التشغيل مع بدء ويندوز (بجانب الساعة):"),
                QStringLiteral("🖥️ Start with Windows (next to the clock):")};
    return {
        QStringLiteral("🖥️ التشغيل مع بدء جلسة سطح المكتب (في علبة النظام):"),
        QStringLiteral("🖥️ Start with the desktop session (in the tray):")};
}
inline Bilingual aiLabel() {
    return {QStringLiteral("🤖 تفعيل الذكاء الاصطناعي (AI):"),
            QStringLiteral("🤖 Enable AI Assistant:")};
}
// The dialog keeps this note outside the section it hides, so it can still be read while the
// assistant is off.
inline Bilingual aiNote() {
    return {
        QStringLiteral(
            "معطّل افتراضياً. عند التفعيل يعمل على حساب المستخدم الشخصي (Gemini أو OpenAI) أو بالنسخ السريع لـ Gemini المجاني."),
        QStringLiteral(
            "Disabled by default. Works with your personal API key (Gemini or OpenAI) or quick copy to free Gemini.")};
}
inline Bilingual providerLabel() {
    return {QStringLiteral("مزود الخدمة"), QStringLiteral("AI Provider")};
}
inline Bilingual keyLabel() {
    return {QStringLiteral("مفتاح API الشخصي للمستخدم (اختياري للمجاني)"),
            QStringLiteral("Personal API Key (Optional for Free mode)")};
}
// The first six characters of a Gemini key, as the key field's hint.
inline QString keyHint() {
    return QStringLiteral("AIzaSy...");
}
inline Bilingual deleteAccount() {
    return {QStringLiteral("حذف الحساب نهائياً"), QStringLiteral("Delete account")};
}
// The plain "&" belongs here: the dialog doubles it for the button, which would otherwise take it
// as a shortcut mark.
inline Bilingual saveAndClose() {
    return {QStringLiteral("حفظ وإغلاق"), QStringLiteral("Save & Close")};
}

} // namespace settings::texts
