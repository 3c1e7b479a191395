/*
 * Maps a captured exception to one sentence in the chosen language. authErrorText rethrows the
 * exception to find its type, then compares the server's error code with the known ones; two of
 * the messages also take a number from the error body through numberText. Whatever has no message
 * of its own ends in the same general text, so the caller gets something to show in each case.
 */
#include "sync/auth_error_text.h"

#include "core/bilingual.h"
#include "sync/velmora_api.h"

namespace {

// A number of the error body as the server sent it ("left": 2 → "2").
QString numberText(const Json& body, const char* key, const QString& fallback) {
    // Text is passed through and a number is written in its JSON form, so 2 gives "2" and 1.5
    // gives "1.5". A missing key, null or any other type gives the fallback.
    const auto it = body.find(key);
    if (it != body.end() && it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it == body.end() || !it->is_number())
        return fallback;
    return QString::fromStdString(it->dump());
}

} // namespace

QString authErrorText(const std::exception_ptr& error, bool isEnglish) {
    auto t = [isEnglish](const QString& ar, const QString& en) { return pick(isEnglish, ar, en); };
    const QString general =
        t(QStringLiteral("حدث خطأ، حاول مرة أخرى."), QStringLiteral("Something went wrong, please try again."));
    try {
        // An exception_ptr cannot be inspected directly, so it is rethrown and sorted by the
        // handlers. Rethrowing a null pointer is undefined; skipping it leads to the general text
        // at the end.
        if (error)
            std::rethrow_exception(error);
    } catch (const OfflineException&) {
        return t(QStringLiteral("تعذّر الاتصال بالخادم. تحقق من الإنترنت ثم حاول مرة أخرى."),
                 QStringLiteral("Could not reach the server. Check the internet and try again."));
    } catch (const ApiException& e) {
        const std::string& code = e.error();
        if (code == "bad_username")
            return t(QStringLiteral("اسم المستخدم غير صالح: من 3 إلى 20 حرفاً إنجليزياً أو رقماً أو _ أو . (بلا مسافات)."),
                     QStringLiteral("Invalid username: 3-20 English letters, digits, _ or . (no spaces)."));
        if (code == "bad_name")
            return t(QStringLiteral("اكتب اسماً ظاهراً من حرفين إلى 40 حرفاً."),
                     QStringLiteral("Type a display name of 2 to 40 characters."));
        if (code == "username_taken")
            return t(QStringLiteral("اسم المستخدم هذا محجوز. اختر اسماً آخر، أو استخدم «تسجيل الدخول» إن كان حسابك."),
                     QStringLiteral("That username is taken. Choose another, or use \"Sign in\" if it is yours."));
        if (code == "wrong_code") {
            // With 2 in the body the text is "Wrong code. 2 tries left."; the empty fallback marks
            // a missing count and selects the shorter sentence below.
            const QString left = numberText(e.body(), "left", QString());
            if (!left.isEmpty())
                return t(QStringLiteral("الرمز غير صحيح. بقيت ") + left + QStringLiteral(" محاولات."),
                         QStringLiteral("Wrong code. ") + left + QStringLiteral(" tries left."));
            return t(QStringLiteral("الرمز غير صحيح."), QStringLiteral("Wrong code."));
        }
        if (code == "code_used")
            return t(QStringLiteral("هذا الرمز استُخدم للتو. انتظر الرمز التالي في التطبيق."),
                     QStringLiteral("That code was just used. Wait for the next code in the app."));
        if (code == "locked") {
            // This sentence has no form without a number, so 15 stands in when the body gives no
            // usable one.
            const QString minutes = numberText(e.body(), "minutes", QStringLiteral("15"));
            return t(QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد ") + minutes + QStringLiteral(" دقيقة."),
                     QStringLiteral("Too many wrong codes. Try again in ") + minutes + QStringLiteral(" minutes."));
        }
        if (code == "no_account")
            return t(QStringLiteral("لا يوجد حساب بهذا الاسم. تأكد من اسم المستخدم أو أنشئ حساباً جديداً."),
                     QStringLiteral("No account with this username. Check it or create one."));
        if (code == "signup_expired")
            return t(QStringLiteral("انتهت مهلة التسجيل. ابدأ من جديد."),
                     QStringLiteral("Sign-up timed out. Please start again."));
        if (code == "too_many")
            return t(QStringLiteral("محاولات كثيرة. انتظر قليلاً ثم حاول مرة أخرى."),
                     QStringLiteral("Too many attempts. Please wait a little."));
        // Codes without a branch above, such as "unauthorized", get the general text, so the user
        // does not see a raw code.
        return general;
    } catch (...) {
        return general;
    }
    return general;
}
