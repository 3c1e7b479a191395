#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>

class QWidget;
class TarnwickScreenState;
struct AppointmentItem;

// The dialogs of the schedule page. None blocks: answers arrive through callbacks. Changes go through the
// screen state, so each is saved at once; an appointment that disappeared meanwhile (sync) is left alone.
namespace schedule_ui {

enum class ClashAnswer { Replace, Add };
// "This hour is already booked": the clashing titles and Cancel / "Replace it" / "Keep both". Cancel, Escape
// and a tap outside answer nothing.
void askAppointmentConflict(QWidget* parent, bool english, const QString& time, const QStringList& titles,
                            std::function<void(std::optional<ClashAnswer>)> answer);

// The time picker in its typing mode: hour and minute fields, AM/PM, "Enter the time", Cancel / OK.
void pickTime(QWidget* parent, bool english, int hour, int minute, std::function<void(std::optional<QTime>)> chosen);

// The date picker of the quick bar, limited to 1 January 2024 ... 1 January 2035 and opening on the given day
// moved into that range. Its own texts are English in both languages, like the toolkit's pickers.
void pickDate(QWidget* parent, const QDate& day, std::function<void(std::optional<QDate>)> chosen);

void editAppointment(TarnwickScreenState& state, QWidget* parent, AppointmentItem* item);
void deleteAppointment(TarnwickScreenState& state, QWidget* parent, const QString& dayKey, AppointmentItem* item);

bool holdsAppointment(const TarnwickScreenState& state, const AppointmentItem* item);

} // namespace schedule_ui
