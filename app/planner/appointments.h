#pragma once

#include "core/bilingual.h"
#include "core/ordered_map.h"
#include "core/payment_reminders.h"
#include "core/records.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

struct NotebookData;

// The rules of the schedule page as plain functions: the chips of an hour row, quick booking with its clash
// check, editing and deleting, and what an installment reminder offers.
namespace planner {

using AppointmentMap = OrderedMap<QString, AppointmentList>;

// The day's appointments whose slot is exactly this row label, by minute; equal minutes keep stored order.
std::vector<AppointmentItem*> appointmentsInRow(const AppointmentList* day, const QString& slot);

// The appointments of a day at exactly this slot and minute.
std::vector<AppointmentItem*> findClashes(const AppointmentList* day, const QString& slot, int minute);

// A booking taken from the quick bar at the moment of submitting.
struct QuickBooking {
    QString title; // trimmed
    QString dayKey;
    QString slot;
    int minute = 0;
    int level = 1;
};

// The booking the quick bar would make, or nothing when its text is blank.
std::optional<QuickBooking> quickBooking(const QString& text, const QDate& quickDate, const QString& slot, int minute,
                                         int level);

// Books into the target day (its list made when missing). With replaceClashes, every appointment of that day at
// the same slot and minute goes first. The new appointment is appended and returned.
AppointmentItem& bookAppointment(AppointmentMap& appointments, const QuickBooking& booking, bool replaceClashes);

// Stores the trimmed title, the row of the hour, the minute and the level; false (nothing changed) when the
// title is blank. The day and the plan link stay.
bool editAppointment(AppointmentItem& item, const QString& title, int hour, int minute, int level);

// Removes the appointment from the day's list; a reminder goes alone, its plan stays as it is.
bool deleteAppointment(AppointmentList& day, const AppointmentItem* item);

// The extra entries of a reminder's menu, in menu order.
enum class ReminderAction { MarkPaid, MarkUnpaid, OpenPlan };
std::vector<ReminderAction> reminderActions(const std::optional<PaymentReminder>& reminder);
Bilingual reminderActionLabel(ReminderAction action);

// The level names and the date chip's range.
Bilingual levelName(int level);
QDate firstPickableDate(); // 1 January 2024
QDate lastPickableDate();  // 1 January 2035
// The day the date picker opens on: the quick date, moved into the picker's range when it lies outside.
QDate clampToPickable(const QDate& day);
// "day/month" of the date chip, such as 9/1.
QString dateChipText(const QDate& day);

// Texts of the schedule page.
Bilingual deleteAppointmentQuestion(const AppointmentItem& item);
Bilingual emptyAppointmentWarning();
Bilingual bookedOnOtherDayMessage(const QDate& day);
Bilingual clashTitle();
Bilingual clashIntro(const QString& time);
Bilingual clashQuestion();

} // namespace planner
