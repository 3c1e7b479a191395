#pragma once

#include <QString>
#include <QStringList>

// Hour rows of the schedule page and the time texts shown for appointments.
namespace planner {

// The label of an hour row, such as "09:00 AM"; hours 0 and 12 are both written 12.
QString slotForHour(int hour);

// The hour (0-23) of a row label; 9 for any text that is not a label of that form.
int hourOfSlot(const QString& text);

// A time as shown on chips and pickers: "9:05 AM", "12:00 AM".
QString timeLabel(int hour, int minute);

// The 24 row labels, the midnight row first.
const QStringList& hourSlots();

// True when the text is exactly one of the 24 row labels (only such appointments appear in a row).
bool isHourSlot(const QString& text);

} // namespace planner
