/*
 * Builds the text of a day from the notebook: titles of visible tasks, the day's appointments and
 * the accounts are gathered into lists, and each list is joined behind its label. One day key
 * selects both tasks and appointments, while accounts are listed whatever the day. Balances pass
 * through a number formatter that also copes with infinities and NaN.
 */
#include "settings/assistant_summary.h"

#include "core/day_keys.h"
#include "core/notebook_data.h"
#include "planner/date_text.h"
#include "planner/tasks.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace settings {

QString shortestDecimal(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    const double magnitude = std::fabs(value);
    // 1e21 gets an exponent, while 1e-6 is still written as 0.000001. Zero is excluded by its own
    // test, since it would otherwise count as very small.
    const bool exponent = magnitude != 0 && (magnitude >= 1e21 || magnitude < 1e-6);
    // Without a precision, to_chars gives the shortest digits that read back equal. It writes no
    // terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (exponent) {
        // "1e-07" → "1e-7": no padding in the exponent.
        const qsizetype e = text.indexOf(u'e');
        // Starts behind the "e" and its sign. In "1e-07" that is index 3, where one zero goes; the
        // last digit is always kept.
        qsizetype digits = e + 2;
        while (digits < text.size() - 1 && text[digits] == u'0')
            text.remove(digits, 1);
        return text;
    }
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QString assistantSummary(const NotebookData& data, const QDate& day, bool english) {
    const QString key = dateKey(day);
    const QString listSeparator = QStringLiteral("، ");

    QStringList tasks;
    for (const planner::VisibleTask& shown : planner::visibleTasks(data.tasks, key)) {
        tasks << shown.task->title;
        // Subtask titles join the same list right behind their parent's, with nothing to set them
        // apart.
        for (const auto& inside : shown.task->subtasks)
            tasks << inside->title;
    }
    QStringList appointments;
    // A day without a list leaves the appointments line with its label alone.
    if (const AppointmentList* list = data.appointments.find(key)) {
        for (const auto& appointment : *list)
            appointments << appointment->hourSlot + QStringLiteral(": ") + appointment->title;
    }
    QStringList accounts;
    // Each account must have its currency set, as the symbol is read without a test.
    for (const auto& account : data.accounts)
        accounts << account->name + QStringLiteral(": ") + shortestDecimal(account->balance) + u' ' +
                        account->currency->symbol;

    // Takes the Arabic text first, then the English one; no length is passed, so both must end in
    // a zero character.
    auto t = [english](const char16_t* ar, const char16_t* en) { return QString::fromUtf16(english ? en : ar); };
    QString text;
    text += t(u"ملخص يوم", u"Daily Summary for") + u' ' + planner::formatFullDate(day, english) + QStringLiteral(":\n");
    text += t(u"المهام", u"Tasks") + QStringLiteral(": ") + tasks.join(listSeparator) + u'\n';
    text += t(u"المواعيد", u"Appointments") + QStringLiteral(": ") + appointments.join(listSeparator) + u'\n';
    text += t(u"الحسابات المالية", u"Financial Accounts") + QStringLiteral(": ") +
            accounts.join(QStringLiteral(" | ")) + u'\n';
    text += t(u"ساعدني في تنظيم يومي ومصاريف اليوم.", u"Help me organize my schedule and expenses for today.") + u'\n';
    return text;
}

Bilingual summaryCopiedMessage(const QString& assistantUrl) {
    return {QStringLiteral("✅ تم نسخ ملخص يومك ومصاريفك! افتح ") + assistantUrl +
                QStringLiteral(" والصقه مباشرة (Ctrl+V)."),
            QStringLiteral("✅ Summary copied! Open ") + assistantUrl + QStringLiteral(" and paste (Ctrl+V).")};
}

Bilingual assistantChipText() {
    return {QStringLiteral("استشارة Gemini المجاني"), QStringLiteral("Ask Free Gemini")};
}

} // namespace settings
