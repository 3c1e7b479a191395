/*
 * Shows calendars in a paper dialog and passes the chosen day or range to a callback. Both pickers
 * get a titled dialog with its buttons from pickerDialog(), fill its body with calendars limited
 * to the allowed dates, and open it. The functions return at once, and the answer comes through
 * the dialog's finished signal. That signal covers acceptance and dismissal alike, so the callback
 * hears of both, with an empty optional for a dismissal.
 */
#include "wallet/ui/date_pickers.h"

#include "core/bilingual.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/palette.h"
#include "core/ui/paper_dialog.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace wallet::ui {
namespace {

// An invalid day becomes the first allowed one. With limits of 1 and 31 March, 5 April becomes 31
// March. std::clamp needs first to be no later than last.
QDate clampDay(const QDate& day, const QDate& first, const QDate& last) {
    if (!day.isValid())
        return first;
    return std::clamp(day, first, last);
}

QCalendarWidget* calendar(const QString& objectName, const QDate& day, const QDate& first, const QDate& last,
                          QWidget* parent) {
    auto* c = new QCalendarWidget(parent);
    c->setObjectName(objectName);
    c->setDateRange(first, last);
    c->setSelectedDate(clampDay(day, first, last));
    c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    c->setGridVisible(false);
    c->setStyleSheet(
        paletteSheet(QStringLiteral("QCalendarWidget QWidget { alternate-background-color: @paleCream; }"
                                    "QCalendarWidget QAbstractItemView { selection-background-color: @brown;"
                                    " selection-color: white; }")));
    c->setMinimumSize(236, 210);
    return c;
}

// Returns the dialog before it is opened, so the caller can still fill the body and connect
// finished. The OK button is handed back through ok, which must not be null.
PaperDialog* pickerDialog(QWidget* context, bool english, const QString& titleAr, const QString& titleEn,
                          QPushButton** ok) {
    auto* dialog = new PaperDialog(context, textDirection(english));
    dialog->setObjectName(QStringLiteral("datePickerDialog"));
    dialog->setTitle({}, pick(english, titleAr, titleEn));
    named(dialog->addCancelButton(english), QStringLiteral("datePickerCancel"));
    *ok = named(dialog->addButton(
                    filledButton(pick(english, QStringLiteral("موافق"), QStringLiteral("OK")), palette::brown, dialog)),
                QStringLiteral("datePickerOk"));
    QObject::connect(*ok, &QPushButton::clicked, dialog, &PaperDialog::accept);
    return dialog;
}

} // namespace

void pickDay(QWidget* context, bool english, const QDate& initial, const QDate& first, const QDate& last,
             std::function<void(std::optional<QDate>)> chosen) {
    QPushButton* ok = nullptr;
    PaperDialog* dialog =
        pickerDialog(context, english, QStringLiteral("اختر التاريخ"), QStringLiteral("Select date"), &ok);
    QCalendarWidget* day = calendar(QStringLiteral("dayCalendar"), initial, first, last, dialog);
    dialog->body()->addWidget(day);
    // A double click or Enter on a day picks it at once.
    QObject::connect(day, &QCalendarWidget::activated, dialog, &PaperDialog::accept);
    // The calendar is a child of the dialog, so its selection can still be read here. An empty
    // callback is allowed and simply skipped.
    QObject::connect(dialog, &PaperDialog::finished, dialog, [day, chosen = std::move(chosen)](bool accepted) {
        if (chosen)
            chosen(accepted ? std::optional<QDate>(day->selectedDate()) : std::nullopt);
    });
    dialog->open();
    day->setFocus();
}

// Unlike the single-day picker, activating a day does not close this dialog, because the other end
// may still have to be chosen. OK accepts both calendars together.
void pickDayRange(QWidget* context, bool english, const DayRange& initial, const QDate& first, const QDate& last,
                  std::function<void(std::optional<DayRange>)> chosen) {
    QPushButton* ok = nullptr;
    PaperDialog* dialog =
        pickerDialog(context, english, QStringLiteral("اختر الفترة"), QStringLiteral("Select period"), &ok);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // The arrays here run in parallel: index 0 is the start of the range and index 1 its end. The
    // order in which the columns are added depends on it.
    QCalendarWidget* calendars[2];
    const Bilingual labels[2] = {{QStringLiteral("من"), QStringLiteral("From")},
                                 {QStringLiteral("إلى"), QStringLiteral("To")}};
    const QDate days[2] = {initial.from, initial.to};
    const QString names[2] = {QStringLiteral("fromCalendar"), QStringLiteral("toCalendar")};
    for (int i = 0; i < 2; ++i) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(labels[i].in(english));
        label->setStyleSheet(paletteSheet(QStringLiteral("color: @brown; font-weight: 700;")));
        // Each end is brought within the limits separately, so an initial range reaching past one
        // limit keeps its other end.
        calendars[i] = calendar(names[i], days[i], first, last, dialog);
        column->addWidget(label);
        column->addWidget(calendars[i]);
        row->addLayout(column);
    }
    dialog->body()->addLayout(row);
    QCalendarWidget* from = calendars[0];
    QCalendarWidget* to = calendars[1];
    QObject::connect(dialog, &PaperDialog::finished, dialog, [from, to, chosen = std::move(chosen)](bool accepted) {
        if (!chosen)
            return;
        if (!accepted) {
            chosen(std::nullopt);
            return;
        }
        const QDate a = from->selectedDate();
        const QDate b = to->selectedDate();
        // Picking 20 May on the left and 5 May on the right answers 5 to 20 May. The same day on
        // both sides gives a range of one day.
        chosen(DayRange{std::min(a, b), std::max(a, b)});
    });
    dialog->open();
    from->setFocus();
}

} // namespace wallet::ui
