#pragma once

#include <QDate>

#include <functional>
#include <optional>

class QWidget;

// The wallet's date pickers, drawn as paper dialogs: one day, or a range of days (both included). Dates outside
// the limits cannot be picked; an initial date outside them opens at the nearest limit. Cancel, Escape or a tap
// outside answer nothing.
namespace wallet::ui {

void pickDay(QWidget* context, bool english, const QDate& initial, const QDate& first, const QDate& last,
             std::function<void(std::optional<QDate>)> chosen);

struct DayRange {
    QDate from;
    QDate to;
};
// A "to" before "from" is taken as the same range the other way round.
void pickDayRange(QWidget* context, bool english, const DayRange& initial, const QDate& first, const QDate& last,
                  std::function<void(std::optional<DayRange>)> chosen);

} // namespace wallet::ui
