#include "wallet/ui/date_pickers.h"

#include "core/ui/paper_dialog.h"
#include "wallet/ui/wallet_widgets.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace wallet::ui {
namespace {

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
    c->setStyleSheet(QStringLiteral("QCalendarWidget QWidget { alternate-background-color: #F3ECE0; }"
                                    "QCalendarWidget QAbstractItemView { selection-background-color: #5D4037;"
                                    " selection-color: white; }"));
    c->setMinimumSize(236, 210);
    return c;
}

PaperDialog* pickerDialog(QWidget* context, bool english, const QString& titleAr, const QString& titleEn,
                          QPushButton** ok) {
    auto* dialog = new PaperDialog(context, english ? Qt::LeftToRight : Qt::RightToLeft);
    dialog->setObjectName(QStringLiteral("datePickerDialog"));
    dialog->setTitle({}, english ? titleEn : titleAr);
    auto* cancel = plainButton(english ? QStringLiteral("Cancel") : QStringLiteral("إلغاء"), dialog);
    cancel->setObjectName(QStringLiteral("datePickerCancel"));
    *ok = filledButton(english ? QStringLiteral("OK") : QStringLiteral("موافق"), QColor(0x5D, 0x40, 0x37), dialog);
    (*ok)->setObjectName(QStringLiteral("datePickerOk"));
    dialog->buttons()->addWidget(cancel);
    dialog->buttons()->addWidget(*ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &PaperDialog::reject);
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
    QObject::connect(dialog, &PaperDialog::finished, dialog, [day, chosen = std::move(chosen)](bool accepted) {
        if (chosen)
            chosen(accepted ? std::optional<QDate>(day->selectedDate()) : std::nullopt);
    });
    dialog->open();
    day->setFocus();
}

void pickDayRange(QWidget* context, bool english, const DayRange& initial, const QDate& first, const QDate& last,
                  std::function<void(std::optional<DayRange>)> chosen) {
    QPushButton* ok = nullptr;
    PaperDialog* dialog =
        pickerDialog(context, english, QStringLiteral("اختر الفترة"), QStringLiteral("Select period"), &ok);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    QCalendarWidget* calendars[2];
    const QString labels[2][2] = {{QStringLiteral("من"), QStringLiteral("From")},
                                  {QStringLiteral("إلى"), QStringLiteral("To")}};
    const QDate days[2] = {initial.from, initial.to};
    const QString names[2] = {QStringLiteral("fromCalendar"), QStringLiteral("toCalendar")};
    for (int i = 0; i < 2; ++i) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(labels[i][english ? 1 : 0]);
        label->setStyleSheet(QStringLiteral("color: #5D4037; font-weight: 700;"));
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
        chosen(DayRange{std::min(a, b), std::max(a, b)});
    });
    dialog->open();
    from->setFocus();
}

} // namespace wallet::ui
