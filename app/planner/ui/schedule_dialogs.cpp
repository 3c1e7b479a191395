#include "planner/ui/schedule_dialogs.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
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

namespace {

QString pick(bool english, const QString& ar, const QString& en) {
    return english ? en : ar;
}

QPushButton* textButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #5D4037; border: none;"
                                    " padding: 8px 14px; font-weight: 600; border-radius: 8px; }"
                                    "QPushButton:hover, QPushButton:focus { background: rgba(93,64,55,0.10); }"));
    return b;
}

QPushButton* filledButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: #5D4037; color: white; border: none;"
                                    " padding: 8px 18px; font-weight: 700; border-radius: 10px; }"
                                    "QPushButton:hover, QPushButton:focus { background: #4E342E; }"));
    return b;
}

QPushButton* outlinedRedButton(const QString& text, const QString& name, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #C62828; border: 1.5px solid"
                                    " #C62828; padding: 7px 16px; font-weight: 700; border-radius: 10px; }"
                                    "QPushButton:hover, QPushButton:focus { background: rgba(198,40,40,0.08); }"));
    return b;
}

QLabel* bodyText(const QString& text, bool bold = false) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(sizedFont(label->font(), 15, bold ? QFont::Bold : QFont::Normal));
    label->setStyleSheet(QStringLiteral("color: #3E3530;"));
    return label;
}

const QString fieldStyle =
    QStringLiteral("QLineEdit { background: white; border: 1px solid #CDBFB3; border-radius: 8px; padding: 6px 8px;"
                   " color: #2C2520; } QLineEdit:focus { border: 1.5px solid #795548; }");

} // namespace

void askAppointmentConflict(QWidget* parent, bool english, const QString& time, const QStringList& titles,
                            std::function<void(std::optional<ClashAnswer>)> answer) {
    auto* dialog = new PaperDialog(parent, english ? Qt::LeftToRight : Qt::RightToLeft);
    dialog->setObjectName(QStringLiteral("clashDialog"));
    const planner::Bilingual title = planner::clashTitle();
    dialog->setTitle(plannerIconPixmap(PlannerIcon::CalendarBusy, palette::danger, 26), title.in(english));
    auto* content = new QWidget(dialog);
    content->setMinimumWidth(360);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bodyText(planner::clashIntro(time).in(english), true));
    QStringList lines;
    for (const QString& t : titles)
        lines << QStringLiteral("• ") + t;
    auto* list = bodyText(lines.join(QLatin1Char('\n')));
    list->setObjectName(QStringLiteral("clashList"));
    layout->addWidget(list);
    layout->addWidget(bodyText(planner::clashQuestion().in(english)));
    dialog->body()->addWidget(content);

    auto* cancel = textButton(pick(english, QStringLiteral("إلغاء"), QStringLiteral("Cancel")),
                              QStringLiteral("clashCancel"), dialog);
    auto* replace = outlinedRedButton(pick(english, QStringLiteral("استبداله بالجديد"), QStringLiteral("Replace it")),
                                      QStringLiteral("clashReplace"), dialog);
    auto* keep = filledButton(pick(english, QStringLiteral("إضافة الجديد بجانبه"), QStringLiteral("Keep both")),
                              QStringLiteral("clashKeepBoth"), dialog);
    dialog->buttons()->addWidget(cancel);
    dialog->buttons()->addWidget(replace);
    dialog->buttons()->addWidget(keep);

    auto result = std::make_shared<std::optional<ClashAnswer>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &PaperDialog::reject);
    QObject::connect(replace, &QPushButton::clicked, dialog, [dialog, result] {
        *result = ClashAnswer::Replace;
        dialog->accept();
    });
    QObject::connect(keep, &QPushButton::clicked, dialog, [dialog, result] {
        *result = ClashAnswer::Add;
        dialog->accept();
    });
    QObject::connect(dialog, &PaperDialog::finished, dialog, [result, answer = std::move(answer)](bool) {
        if (answer)
            answer(*result);
    });
    dialog->open();
    cancel->setFocus(); // Enter right away books nothing
}

void pickTime(QWidget* parent, bool english, int hour, int minute, std::function<void(std::optional<QTime>)> chosen) {
    auto* dialog = new PaperDialog(parent, english ? Qt::LeftToRight : Qt::RightToLeft);
    dialog->setObjectName(QStringLiteral("timePicker"));
    dialog->setTitle(plannerIconPixmap(PlannerIcon::Clock, palette::brown, 24),
                     pick(english, QStringLiteral("اكتب وقت الموعد"), QStringLiteral("Enter the time")));
    auto* fields = new QWidget(dialog);
    fields->setLayoutDirection(Qt::LeftToRight); // hour before minute in both languages
    fields->setStyleSheet(fieldStyle);
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    auto* hourField = new QLineEdit(QString::number(hour % 12 == 0 ? 12 : hour % 12), fields);
    hourField->setObjectName(QStringLiteral("timeHour"));
    hourField->setValidator(new QIntValidator(1, 12, hourField));
    hourField->setMaxLength(2);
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
        b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #5D4037; border: 1px solid #CDBFB3;"
                                        " border-radius: 8px; padding: 6px 12px; font-weight: 700; }"
                                        "QPushButton:checked { background: #EFE3DC; border-color: #795548; }"));
        meridiem->addButton(b);
    }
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
    error->setStyleSheet(QStringLiteral("color: #C62828;"));
    error->hide();
    dialog->body()->addWidget(error);

    auto* cancel = textButton(pick(english, QStringLiteral("إلغاء"), QStringLiteral("Cancel")),
                              QStringLiteral("timeCancel"), dialog);
    auto* ok =
        filledButton(pick(english, QStringLiteral("موافق"), QStringLiteral("OK")), QStringLiteral("timeOk"), dialog);
    dialog->buttons()->addWidget(cancel);
    dialog->buttons()->addWidget(ok);

    auto result = std::make_shared<std::optional<QTime>>();
    auto confirm = [dialog, hourField, minuteField, pm, error, result] {
        bool hourOk = false;
        bool minuteOk = false;
        const int h = hourField->text().toInt(&hourOk);
        const int m = minuteField->text().toInt(&minuteOk);
        if (!hourOk || !minuteOk || h < 1 || h > 12 || m < 0 || m > 59) {
            error->show();
            return;
        }
        *result = QTime(h % 12 + (pm->isChecked() ? 12 : 0), m);
        dialog->accept();
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, &PaperDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    QObject::connect(hourField, &QLineEdit::returnPressed, dialog, confirm);
    QObject::connect(minuteField, &QLineEdit::returnPressed, dialog, confirm);
    QObject::connect(dialog, &PaperDialog::finished, dialog, [result, chosen = std::move(chosen)](bool) {
        if (chosen)
            chosen(*result);
    });
    dialog->open();
    hourField->setFocus();
    hourField->selectAll();
}

void pickDate(QWidget* parent, const QDate& day, std::function<void(std::optional<QDate>)> chosen) {
    auto* dialog = new PaperDialog(parent, Qt::LeftToRight);
    dialog->setObjectName(QStringLiteral("datePicker"));
    dialog->setTitle(plannerIconPixmap(PlannerIcon::Calendar, palette::brown, 24), QStringLiteral("Select date"));
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    calendar->setMinimumDate(planner::firstPickableDate());
    calendar->setMaximumDate(planner::lastPickableDate());
    calendar->setSelectedDate(planner::clampToPickable(day));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    calendar->setMinimumSize(320, 250);
    dialog->body()->addWidget(calendar);
    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("dateCancel"), dialog);
    auto* ok = filledButton(QStringLiteral("OK"), QStringLiteral("dateOk"), dialog);
    dialog->buttons()->addWidget(cancel);
    dialog->buttons()->addWidget(ok);
    auto result = std::make_shared<std::optional<QDate>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &PaperDialog::reject);
    auto confirm = [dialog, calendar, result] {
        *result = calendar->selectedDate();
        dialog->accept();
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, confirm);
    QObject::connect(dialog, &PaperDialog::finished, dialog, [result, chosen = std::move(chosen)](bool) {
        if (chosen)
            chosen(*result);
    });
    dialog->open();
    calendar->setFocus();
}

bool holdsAppointment(const TarnwickScreenState& state, const AppointmentItem* item) {
    for (const auto& [day, list] : state.data().appointments)
        for (const auto& entry : list)
            if (entry.get() == item)
                return true;
    return false;
}

void editAppointment(TarnwickScreenState& state, QWidget* parent, AppointmentItem* item) {
    struct Working {
        QString title;
        int hour;
        int minute;
        int level;
    };
    auto working =
        std::make_shared<Working>(Working{item->title, planner::hourOfSlot(item->hourSlot), item->minute, item->level});
    const bool english = state.isEnglish();
    QPointer<QWidget> host(parent);
    auto fields = [working, english, host](const std::function<void()>& redraw) -> QWidget* {
        auto* box = new QWidget;
        box->setStyleSheet(fieldStyle);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(pick(english, QStringLiteral("الموعد"), QStringLiteral("Appointment")));
        label->setStyleSheet(QStringLiteral("color: #5D4037; font-weight: 600;"));
        layout->addWidget(label);
        auto* title = new QLineEdit(working->title);
        title->setObjectName(QStringLiteral("appointmentTitleField"));
        QObject::connect(title, &QLineEdit::textChanged, title, [working](const QString& t) { working->title = t; });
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
                            QChar(0x2066) + planner::timeLabel(working->hour, working->minute) + QChar(0x2069));
        time->setObjectName(QStringLiteral("appointmentTimeButton"));
        time->setIcon(plannerIcon(PlannerIcon::Clock, palette::brown, 18));
        time->setCursor(Qt::PointingHandCursor);
        time->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #5D4037; border: 1px solid"
                                           " #CDBFB3; border-radius: 8px; padding: 7px 12px; font-weight: 600; }"));
        QObject::connect(time, &QPushButton::clicked, time, [working, english, host, redraw] {
            if (!host)
                return;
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
            b->setChecked(level == working->level);
            b->setCursor(Qt::PointingHandCursor);
            b->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #5D4037; border: 1px solid"
                                            " #CDBFB3; padding: 7px 14px; font-weight: 600; }"
                                            "QPushButton:checked { background: #EFE3DC; border-color: #795548; }"));
            group->addButton(b, level);
            levels->addWidget(b);
        }
        QObject::connect(group, &QButtonGroup::idClicked, box, [working](int id) { working->level = id; });
        layout->addLayout(levels);
        title->setFocus();
        return box;
    };
    QPointer<TarnwickScreenState> guard(&state);
    auto save = [guard, working, item](QWidget* context) {
        if (!guard)
            return dialogs::SaveOutcome::Saved;
        if (working->title.trimmed().isEmpty()) {
            const planner::Bilingual warning = planner::emptyAppointmentWarning();
            dialogs::warn(context, guard->isEnglish(), warning.ar, warning.en);
            return dialogs::SaveOutcome::Refused;
        }
        if (holdsAppointment(*guard, item))
            guard->setState([&] {
                planner::editAppointment(*item, working->title, working->hour, working->minute, working->level);
            });
        return dialogs::SaveOutcome::Saved;
    };
    dialogs::showEditDialog(parent, english, fields, save, QStringLiteral("تعديل الموعد"),
                            QStringLiteral("Edit Appointment"));
}

void deleteAppointment(TarnwickScreenState& state, QWidget* parent, const QString& dayKey, AppointmentItem* item) {
    const planner::Bilingual question = planner::deleteAppointmentQuestion(*item);
    QPointer<TarnwickScreenState> guard(&state);
    dialogs::confirmDelete(parent, state.isEnglish(), question.ar, question.en, [guard, dayKey, item](bool yes) {
        if (!yes || !guard || !holdsAppointment(*guard, item))
            return;
        guard->setState([&] {
            if (AppointmentList* day = guard->data().appointments.find(dayKey))
                planner::deleteAppointment(*day, item);
        });
    });
}

} // namespace schedule_ui
