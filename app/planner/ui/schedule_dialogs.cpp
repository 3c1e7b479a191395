/*
 * Builds the clash, time, date, edit and delete dialogs and reports through callbacks. The clash
 * dialog and both pickers share one pattern: an optional starts empty, a confirming button fills
 * it before accept, and the finished handler passes it on however the dialog closed. Editing
 * collects input in a working copy, opens the time picker from its own fields and writes to the
 * item only on save. Editing and deleting finish after their functions have returned, so both
 * check that the state and the item still exist before changing them.
 */
#include "planner/ui/schedule_dialogs.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "core/ui/ui_metrics.h"
#include "planner/appointments.h"
#include "planner/hour_slots.h"
#include "planner/ui/planner_icons.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace schedule_ui {

namespace {} // namespace

// Only reports the choice; nothing is booked or replaced here, so the caller must act on the
// answer. An empty optional means the booking is to be dropped.
void askAppointmentConflict(QWidget* parent, bool english, const QString& time, const QStringList& titles,
                            std::function<void(std::optional<ClashAnswer>)> answer) {
    auto* dialog = new PaperDialog(parent, textDirection(english));
    dialog->setObjectName(QStringLiteral("clashDialog"));
    const Bilingual title = planner::clashTitle();
    dialog->setTitle(plannerIconPixmap(PlannerIcon::CalendarBusy, palette::danger, 26), title.in(english));
    auto* content = new QWidget(dialog);
    content->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bodyText(planner::clashIntro(time).in(english), nullptr, true));
    QStringList lines;
    for (const QString& t : titles)
        lines << QStringLiteral("• ") + t;
    auto* list = bodyText(lines.join(QLatin1Char('\n')));
    list->setObjectName(QStringLiteral("clashList"));
    layout->addWidget(list);
    layout->addWidget(bodyText(planner::clashQuestion().in(english)));
    dialog->body()->addWidget(content);

    QPushButton* cancel = named(dialog->addCancelButton(english), QStringLiteral("clashCancel"));
    auto* replace = named(
        dialog->addButton(outlinedButton(
            pick(english, QStringLiteral("استبداله بالجديد"), QStringLiteral("Replace it")), palette::danger, dialog)),
        QStringLiteral("clashReplace"));
    auto* keep = named(
        dialog->addButton(filledButton(
            pick(english, QStringLiteral("إضافة الجديد بجانبه"), QStringLiteral("Keep both")), palette::brown, dialog)),
        QStringLiteral("clashKeepBoth"));

    // Shared by the lambdas because this function returns while the dialog is still open, and a
    // local would be gone by the first click. It stays empty unless one of the two booking buttons
    // fills it.
    auto result = std::make_shared<std::optional<ClashAnswer>>();
    QObject::connect(replace, &QPushButton::clicked, dialog, [dialog, result] {
        *result = ClashAnswer::Replace;
        // The choice must be stored before this call, since accepting leads to the finished
        // handler that reads it.
        dialog->accept();
    });
    QObject::connect(keep, &QPushButton::clicked, dialog, [dialog, result] {
        *result = ClashAnswer::Add;
        dialog->accept();
    });
    // The bool can be ignored: cancelling leaves result empty, which already tells the caller that
    // nothing was chosen. A caller may also pass an empty function, hence the test before the
    // call.
    QObject::connect(dialog, &PaperDialog::finished, dialog, [result, answer = std::move(answer)](bool) {
        if (answer)
            answer(*result);
    });
    dialog->open();
    cancel->setFocus(); // Enter right away books nothing
}

// Takes the hour on the 24-hour clock, shows it as 1 to 12 with AM or PM, and converts it back on
// confirm.
void pickTime(QWidget* parent, bool english, int hour, int minute, std::function<void(std::optional<QTime>)> chosen) {
    auto* dialog = new PaperDialog(parent, textDirection(english));
    dialog->setObjectName(QStringLiteral("timePicker"));
    dialog->setTitle(plannerIconPixmap(PlannerIcon::Clock, palette::brown, 24),
                     pick(english, QStringLiteral("اكتب وقت الموعد"), QStringLiteral("Enter the time")));
    auto* fields = new QWidget(dialog);
    fields->setLayoutDirection(Qt::LeftToRight); // hour before minute in both languages
    fields->setStyleSheet(fieldSheet());
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    // Hours 0 and 12 both leave 0 after the modulo and must read 12 on this clock: 0 shows 12, 12
    // shows 12, and 15 shows 3.
    auto* hourField = new QLineEdit(QString::number(hour % 12 == 0 ? 12 : hour % 12), fields);
    hourField->setObjectName(QStringLiteral("timeHour"));
    // A validator blocks wrong characters but lets unfinished text stand, such as an empty field
    // or a lone 0, so confirm has to check the range again.
    hourField->setValidator(new QIntValidator(1, 12, hourField));
    hourField->setMaxLength(2);
    // Padded to two digits, so minute 5 shows as 05.
    auto* minuteField = new QLineEdit(QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')), fields);
    minuteField->setObjectName(QStringLiteral("timeMinute"));
    minuteField->setValidator(new QIntValidator(0, 59, minuteField));
    minuteField->setMaxLength(2);
    for (QLineEdit* f : {hourField, minuteField}) {
        f->setAlignment(Qt::AlignCenter);
        f->setFixedSize(78, 56);
        f->setFont(sizedFont(f->font(), 26, QFont::DemiBold));
    }
    auto* colon = new QLabel(QStringLiteral(":"), fields);
    colon->setFont(sizedFont(colon->font(), 26, QFont::Bold));
    row->addWidget(hourField);
    row->addWidget(colon);
    row->addWidget(minuteField);
    row->addSpacing(10);
    auto* meridiem = new QButtonGroup(fields);
    auto* am = new QPushButton(QStringLiteral("AM"), fields);
    auto* pm = new QPushButton(QStringLiteral("PM"), fields);
    am->setObjectName(QStringLiteral("timeAm"));
    pm->setObjectName(QStringLiteral("timePm"));
    for (QPushButton* b : {am, pm}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(paletteSheet(
            QStringLiteral("QPushButton { background: white; color: @brown; border: 1px solid @fieldBorder;"
                           " border-radius: 8px; padding: 6px 12px; font-weight: 700; }"
                           "QPushButton:checked { background: @brown50; border-color: @brown500; }")));
        meridiem->addButton(b);
    }
    // Clicking the checked button cannot uncheck it, so one of the two stays chosen once the start
    // value is set, and confirm needs to read only pm.
    meridiem->setExclusive(true);
    (hour < 12 ? am : pm)->setChecked(true);
    auto* meridiemColumn = new QVBoxLayout;
    meridiemColumn->addWidget(am);
    meridiemColumn->addWidget(pm);
    row->addLayout(meridiemColumn);
    row->addStretch(1);
    dialog->body()->addWidget(fields);
    auto* error =
        new QLabel(pick(english, QStringLiteral("أدخل وقتاً صحيحاً"), QStringLiteral("Enter a valid time")), dialog);
    error->setObjectName(QStringLiteral("timeError"));
    error->setStyleSheet(paletteSheet(QStringLiteral("color: @danger;")));
    error->hide();
    dialog->body()->addWidget(error);

    QPushButton* cancel = named(dialog->addCancelButton(english), QStringLiteral("timeCancel"));
    auto* ok = named(dialog->addButton(filledButton(pick(english, QStringLiteral("موافق"), QStringLiteral("OK")),
                                                    palette::brown, dialog)),
                     QStringLiteral("timeOk"));

    auto result = std::make_shared<std::optional<QTime>>();
    // Converts back to 24 hours: h % 12 turns 12 into 0, then PM adds 12. So 12:30 AM gives 00:30,
    // 12:30 PM gives 12:30 and 3:05 PM gives 15:05.
    auto confirm = [dialog, hourField, minuteField, pm, error, result] {
        bool hourOk = false;
        bool minuteOk = false;
        const int h = hourField->text().toInt(&hourOk);
        const int m = minuteField->text().toInt(&minuteOk);
        // Empty text fails toInt and clears the flag, which matters for the minutes, where the 0
        // it returns would pass the range test.
        if (!hourOk || !minuteOk || h < 1 || h > 12 || m < 0 || m > 59) {
            error->show();
            // The dialog stays open and result stays empty, so the user can correct the fields or
            // still cancel.
            return;
        }
        *result = QTime(h % 12 + (pm->isChecked() ? 12 : 0), m);
        dialog->accept();
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    // QLineEdit sends returnPressed only when its own validator accepts the text, but the other
    // field may still be unfinished, so Enter runs the same checks as the OK button.
    QObject::connect(hourField, &QLineEdit::returnPressed, dialog, confirm);
    QObject::connect(minuteField, &QLineEdit::returnPressed, dialog, confirm);
    QObject::connect(dialog, &PaperDialog::finished, dialog, [result, chosen = std::move(chosen)](bool) {
        if (chosen)
            chosen(*result);
    });
    dialog->open();
    hourField->setFocus();
    // With the old hour selected, the first digit typed replaces it; otherwise a two-digit hour
    // would already fill the maximum length and block typing.
    hourField->selectAll();
}

void pickDate(QWidget* parent, const QDate& day, std::function<void(std::optional<QDate>)> chosen) {
    auto* dialog = new PaperDialog(parent, Qt::LeftToRight);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setTitle(plannerIconPixmap(PlannerIcon::Calendar, palette::brown, 24), QStringLiteral("Select date"));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    // Fixes the month and weekday names to English whatever the system's language, to match the
    // dialog's other texts.
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setMinimumDate(planner::firstPickableDate());
    calendar->setMaximumDate(planner::lastPickableDate());
    // The opening day is moved into the same limits that were just set, so the selection starts on
    // a day that can be picked.
    calendar->setSelectedDate(planner::clampToPickable(day));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setMinimumSize(320, 250);
    dialog->body()->addWidget(calendar);
    named(dialog->addCancelButton(true), QStringLiteral("dateCancel")); // this picker is English in both languages
    auto* ok =
        named(dialog->addButton(filledButton(QStringLiteral("OK"), palette::brown, dialog)), QStringLiteral("dateOk"));
    auto result = std::make_shared<std::optional<QDate>>();
    // Reads the selection at the moment of confirming; pressing OK without touching the calendar
    // returns the day it opened on.
    auto confirm = [dialog, calendar, result] {
        *result = calendar->selectedDate();
        dialog->accept();
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    // Double-clicking a day or pressing Enter confirms at once, while a single click only moves
    // the selection.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, confirm);
    QObject::connect(dialog, &PaperDialog::finished, dialog, [result, chosen = std::move(chosen)](bool) {
        if (chosen)
            chosen(*result);
    });
    dialog->open();
    calendar->setFocus();
}

// Compares addresses and never reads through item, so the pointer may belong to an appointment
// that has since been removed. Every day's list can be searched, so callers need no day key, and
// the cost grows with the number of appointments.
bool holdsAppointment(const TarnwickScreenState& state, const AppointmentItem* item) {
    for (const auto& [day, list] : state.data().appointments)
        for (const auto& entry : list)
            if (entry.get() == item)
                return true;
    return false;
}

// The item must exist when this is called, because its values are copied at once; afterwards it is
// used only on save, behind the holdsAppointment check.
void editAppointment(TarnwickScreenState& state, QWidget* parent, AppointmentItem* item) {
    struct Working {
        QString title;
        int hour;
        int minute;
        int level;
    };
    // The fields, the time picker's answer and save all share this copy. It keeps the input when
    // the fields are built again, and cancelling leaves the item untouched.
    auto working =
        std::make_shared<Working>(Working{item->title, planner::hourOfSlot(item->hourSlot), item->minute, item->level});
    const bool english = state.isEnglish();
    // The time button can be clicked long after this function has returned, so the parent is held
    // in a pointer that turns null when the widget is destroyed.
    QPointer<QWidget> host(parent);
    // Fills the widgets from working and not from the item, so that each build shows what has been
    // entered so far.
    auto fields = [working, english, host](const std::function<void()>& redraw) -> QWidget* {
        auto* box = new QWidget;
        box->setStyleSheet(fieldSheet());
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(fieldLabel(pick(english, QStringLiteral("الموعد"), QStringLiteral("Appointment"))));
        auto* title = new QLineEdit(working->title);
        title->setObjectName(QStringLiteral("appointmentTitleField"));
        // Stores each keystroke, so a title typed before a new time is picked is not lost when
        // redraw is called.
        QObject::connect(title, &QLineEdit::textChanged, title, [working](const QString& t) { working->title = t; });
        // Enter acts as Save. The field does not know its dialog, so it climbs the parents to the
        // nearest PaperDialog and clicks the button named editSave there, which keeps saving on
        // one path. If no such button is found, Enter does nothing.
        QObject::connect(title, &QLineEdit::returnPressed, title, [title] {
            for (QWidget* w = title->parentWidget(); w; w = w->parentWidget())
                if (auto* dialog = qobject_cast<PaperDialog*>(w)) {
                    if (auto* save = dialog->findChild<QPushButton*>(QStringLiteral("editSave")))
                        save->click();
                    return;
                }
        });
        layout->addWidget(title);

        auto* time =
            new QPushButton(pick(english, QStringLiteral("الوقت"), QStringLiteral("Time")) + QStringLiteral(": ") +
                            ltrIsolate(planner::timeLabel(working->hour, working->minute)));
        time->setObjectName(QStringLiteral("appointmentTimeButton"));
        time->setIcon(plannerIcon(PlannerIcon::Clock, palette::brown, 18));
        time->setCursor(Qt::PointingHandCursor);
        time->setStyleSheet(
            paletteSheet(QStringLiteral("QPushButton { background: white; color: @brown; border: 1px solid"
                                        " @fieldBorder; border-radius: 8px; padding: 7px 12px; font-weight: 600; }")));
        QObject::connect(time, &QPushButton::clicked, time, [working, english, host, redraw] {
            if (!host)
                return;
            // The callback owns copies of working and redraw, so it does not depend on this button
            // when the answer arrives. Cancelling keeps the old time; a new time needs redraw
            // because the button's label was made from the old one.
            pickTime(host, english, working->hour, working->minute, [working, redraw](std::optional<QTime> t) {
                if (!t)
                    return;
                working->hour = t->hour();
                working->minute = t->minute();
                redraw();
            });
        });
        layout->addWidget(time, 0, Qt::AlignLeading);

        auto* levels = new QHBoxLayout;
        levels->setSpacing(0);
        auto* group = new QButtonGroup(box);
        group->setExclusive(true);
        for (int level = 0; level < 3; ++level) {
            auto* b = new QPushButton(planner::levelName(level).in(english));
            b->setObjectName(QStringLiteral("appointmentLevel%1").arg(level));
            b->setCheckable(true);
            // A level outside 0 to 2 checks no button and stays in working unless the user clicks
            // one.
            b->setChecked(level == working->level);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(
                paletteSheet(QStringLiteral("QPushButton { background: white; color: @brown; border: 1px solid"
                                            " @fieldBorder; padding: 7px 14px; font-weight: 600; }"
                                            "QPushButton:checked { background: @brown50; border-color: @brown500; }")));
            // The level doubles as the button's id, so the click handler below can store the id
            // without a lookup.
            group->addButton(b, level);
            levels->addWidget(b);
        }
        QObject::connect(group, &QButtonGroup::idClicked, box, [working](int id) { working->level = id; });
        layout->addLayout(levels);
        title->setFocus();
        return box;
    };
    QPointer<TarnwickScreenState> guard(&state);
    // Refuses only a blank title. When the state or the item is gone, it reports Saved although
    // nothing was written, as there is nothing left for the user to correct.
    auto save = [guard, working, item](QWidget* context) {
        if (!guard)
            return dialogs::SaveOutcome::Saved;
        // Trimming is for this test only; the title is handed on as typed, with any spaces around
        // it.
        if (working->title.trimmed().isEmpty()) {
            const Bilingual warning = planner::emptyAppointmentWarning();
            dialogs::warn(context, guard->isEnglish(), warning);
            return dialogs::SaveOutcome::Refused;
        }
        // Checked right before writing, since a sync may have removed the appointment while the
        // dialog was open. The lambda captures by reference and so relies on setState running it
        // before returning.
        if (holdsAppointment(*guard, item))
            guard->setState([&] {
                planner::editAppointment(*item, working->title, working->hour, working->minute, working->level);
            });
        return dialogs::SaveOutcome::Saved;
    };
    dialogs::showEditDialog(parent, english, fields, save, QStringLiteral("تعديل الموعد"),
                            QStringLiteral("Edit Appointment"));
}

// The question is built from the item now, while it is known to exist; the callback keeps its own
// copy of dayKey for when the answer comes.
void deleteAppointment(TarnwickScreenState& state, QWidget* parent, const QString& dayKey, AppointmentItem* item) {
    const Bilingual question = planner::deleteAppointmentQuestion(*item);
    QPointer<TarnwickScreenState> guard(&state);
    dialogs::confirmDelete(parent, state.isEnglish(), question.ar, question.en, [guard, dayKey, item](bool yes) {
        // The order matters: guard must be tested before it is dereferenced for the lookup.
        if (!yes || !guard || !holdsAppointment(*guard, item))
            return;
        guard->setState([&] {
            // The check above looks through all days, so the list for dayKey itself can still be
            // missing; then nothing is removed.
            if (AppointmentList* day = guard->data().appointments.find(dayKey))
                planner::deleteAppointment(*day, item);
        });
    });
}

} // namespace schedule_ui
