/*
 * Finds, books, edits and deletes appointments in the lists kept per day key, and supplies the
 * texts shown around those steps. A quick booking is first captured as a value by quickBooking;
 * the caller can look for clashes and ask the user before passing that value to bookAppointment
 * with the choice made. Rows and clashes are found by comparing slot labels as text, so the labels
 * written here must match those of slotForHour. The day lists own the appointments, and the
 * pointers handed out are borrowed from them.
 */
#include "planner/appointments.h"

#include "core/day_keys.h"
#include "core/notebook_data.h"
#include "planner/date_text.h"
#include "planner/hour_slots.h"

#include <algorithm>

namespace planner {

// A null day stands for a day without a list and gives an empty row. The pointers stay owned by
// the day's list and end with their appointments.
std::vector<AppointmentItem*> appointmentsInRow(const AppointmentList* day, const QString& slot) {
    std::vector<AppointmentItem*> row;
    if (!day)
        return row;
    for (const auto& item : *day)
        if (item->hourSlot == slot)
            row.push_back(item.get());
    std::stable_sort(row.begin(), row.end(),
                     [](const AppointmentItem* a, const AppointmentItem* b) { return a->minute < b->minute; });
    return row;
}

// Only an exact start time clashes: 9:00 and 9:05 in the same slot do not.
std::vector<AppointmentItem*> findClashes(const AppointmentList* day, const QString& slot, int minute) {
    std::vector<AppointmentItem*> clashes;
    if (!day)
        return clashes;
    for (const auto& item : *day)
        if (item->hourSlot == slot && item->minute == minute)
            clashes.push_back(item.get());
    return clashes;
}

std::optional<QuickBooking> quickBooking(const QString& text, const QDate& quickDate, const QString& slot, int minute,
                                         int level) {
    const QString title = text.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    return QuickBooking{title, dateKey(quickDate), slot, minute, level};
}

// The reference is to a heap object owned by the list, so it survives later growth of the list but
// not the removal of the appointment.
AppointmentItem& bookAppointment(AppointmentMap& appointments, const QuickBooking& booking, bool replaceClashes) {
    AppointmentList& day = appointments[booking.dayKey];
    // Clashes go before the new appointment is added; in the other order the new one would match
    // the test and be removed too.
    if (replaceClashes)
        std::erase_if(
            day, [&](const auto& item) { return item->hourSlot == booking.slot && item->minute == booking.minute; });
    day.push_back(std::make_unique<AppointmentItem>(booking.title, booking.slot, booking.level, std::nullopt,
                                                    std::nullopt, std::nullopt, booking.minute));
    return *day.back();
}

bool editAppointment(AppointmentItem& item, const QString& title, int hour, int minute, int level) {
    const QString trimmed = title.trimmed();
    // The check precedes the first write, so a refused edit leaves no field half changed.
    if (trimmed.isEmpty())
        return false;
    item.title = trimmed;
    // Only the hour decides the row: 14 is stored as "02:00 PM" and the minute is kept beside it.
    item.hourSlot = slotForHour(hour);
    item.minute = minute;
    item.level = level;
    return true;
}

bool deleteAppointment(AppointmentList& day, const AppointmentItem* item) {
    // Matched by address, so a twin with the same title and time is left alone. After a successful
    // removal the caller's pointer is dangling.
    const auto it = std::find_if(day.begin(), day.end(), [item](const auto& entry) { return entry.get() == item; });
    if (it == day.end())
        return false;
    day.erase(it);
    return true;
}

// The first entry offers the opposite of the current payment state, so the two marking actions
// never appear together.
std::vector<ReminderAction> reminderActions(const std::optional<PaymentReminder>& reminder) {
    if (!reminder)
        return {};
    return {reminder->paid() ? ReminderAction::MarkUnpaid : ReminderAction::MarkPaid, ReminderAction::OpenPlan};
}

Bilingual reminderActionLabel(ReminderAction action) {
    switch (action) {
    case ReminderAction::MarkPaid:
        return {QStringLiteral("تم الدفع ✅"), QStringLiteral("I paid it ✅")};
    case ReminderAction::MarkUnpaid:
        return {QStringLiteral("إعادتها إلى غير مدفوعة"), QStringLiteral("Mark as not paid")};
    // Leaves the switch for the return below, which also gives a result for a value outside the
    // enum.
    case ReminderAction::OpenPlan:
        break;
    }
    return {QStringLiteral("فتح القسط"), QStringLiteral("Open installment")};
}

Bilingual levelName(int level) {
    switch (level) {
    case 0:
        return {QStringLiteral("عادي"), QStringLiteral("Normal")};
    case 2:
        return {QStringLiteral("طارئ"), QStringLiteral("Urgent")};
    // Level 1 and any number other than 0 and 2 read as Important.
    default:
        return {QStringLiteral("مهم"), QStringLiteral("Important")};
    }
}

QDate firstPickableDate() {
    return QDate(2024, 1, 1);
}
QDate lastPickableDate() {
    return QDate(2035, 1, 1);
}

QDate clampToPickable(const QDate& day) {
    // An invalid date is handled before the clamp, so the picker still gets a real day to open on.
    if (!day.isValid())
        return firstPickableDate();
    return std::clamp(day, firstPickableDate(), lastPickableDate());
}

QString dateChipText(const QDate& day) {
    return QStringLiteral("%1/%2").arg(day.day()).arg(day.month());
}

Bilingual deleteAppointmentQuestion(const AppointmentItem& item) {
    return {QStringLiteral("هل تريد حذف الموعد \"%1\"؟").arg(item.title),
            QStringLiteral("Delete the appointment \"%1\"?").arg(item.title)};
}

Bilingual emptyAppointmentWarning() {
    return {QStringLiteral("⚠️ اكتب الموعد"), QStringLiteral("⚠️ Enter the appointment")};
}

Bilingual bookedOnOtherDayMessage(const QDate& day) {
    return {QStringLiteral("تم تسجيل الموعد في صفحة يوم ") + formatFullDate(day, false),
            QStringLiteral("Appointment scheduled on ") + formatFullDate(day, true)};
}

Bilingual clashTitle() {
    return {QStringLiteral("يوجد موعد في هذا الوقت"), QStringLiteral("This hour is already booked")};
}

Bilingual clashIntro(const QString& time) {
    return {QStringLiteral("لديك في الساعة ") + ltrIsolate(time) + QStringLiteral(":"),
            QStringLiteral("At ") + time + QStringLiteral(" you have:")};
}

Bilingual clashQuestion() {
    return {QStringLiteral("ماذا تريد أن تفعل؟"), QStringLiteral("What would you like to do?")};
}

} // namespace planner
