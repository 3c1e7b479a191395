/*
 * Opens the dialogs that edit a task, delete a task or subtask, and add subtasks to a task. The
 * answers arrive in callbacks, when the state or the task may already be gone, so each callback
 * holds the state in a QPointer and asks planner::holdsTask before it touches the task. Changes to
 * the tasks are made inside setState. Editing works on a copy until it is saved, while subtasks
 * are written one by one as they are entered.
 */
#include "planner/ui/tasks_dialogs.h"

#include "core/clock.h"
#include "core/day_keys.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "core/ui/ui_metrics.h"
#include "planner/tasks.h"
#include "planner/ui/planner_icons.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tasks_ui {

namespace {

// Enter in a field of an edit dialog presses its "Save Changes".
void saveOnEnter(QLineEdit* field) {
    // The dialog is searched for when Enter is pressed, not now: the field has no parent yet when
    // editTask calls this.
    QObject::connect(field, &QLineEdit::returnPressed, field, [field] {
        for (QWidget* w = field->parentWidget(); w; w = w->parentWidget())
            if (auto* dialog = qobject_cast<PaperDialog*>(w)) {
                if (auto* save = dialog->findChild<QPushButton*>(QStringLiteral("editSave")))
                    save->click();
                // The search ends at the nearest PaperDialog, whether or not it has the button.
                return;
            }
    });
}

} // namespace

void editTask(TarnwickScreenState& state, QWidget* parent, TaskItem* task) {
    struct Working {
        QString title;
        QString priority;
    };
    // The field handlers and the save callback share this copy, which lives on after editTask
    // returns. The task itself stays untouched until saving, so closing the dialog discards the
    // edits.
    auto working = std::make_shared<Working>(Working{task->title, task->priority});
    const bool english = state.isEnglish();
    auto fields = [working, english](const std::function<void()>&) -> QWidget* {
        auto* box = new QWidget;
        box->setStyleSheet(fieldSheet());
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(fieldLabel(pick(english, QStringLiteral("المهمة"), QStringLiteral("Task"))));
        auto* title = new QLineEdit(working->title);
        title->setObjectName(QStringLiteral("taskTitleField"));
        QObject::connect(title, &QLineEdit::textChanged, title, [working](const QString& t) { working->title = t; });
        saveOnEnter(title);
        layout->addWidget(title);
        layout->addWidget(fieldLabel(pick(english, QStringLiteral("الأولوية"), QStringLiteral("Priority"))));
        auto* priority = new QComboBox;
        priority->setObjectName(QStringLiteral("taskPriorityField"));
        priority->addItems(planner::priorities());
        // An unlisted priority has index -1, which is raised to 0 here; the block below then puts
        // that priority in row 0 and selects it.
        priority->setCurrentIndex(std::max<qsizetype>(0, planner::priorities().indexOf(working->priority)));
        if (!planner::priorities().contains(working->priority)) {
            // A priority written by another program is kept until the user picks one of the four.
            priority->insertItem(0, working->priority);
            priority->setCurrentIndex(0);
        }
        // Connected only after the box is filled and preset. Adding the first items already
        // selects one and signals it, which would overwrite the task's priority in the copy.
        QObject::connect(priority, &QComboBox::currentTextChanged, priority,
                         [working](const QString& p) { working->priority = p; });
        layout->addWidget(priority);
        title->setFocus();
        return box;
    };
    QPointer<TarnwickScreenState> guard(&state);
    // Refused is returned for a blank title only. If the state or the task has gone, the result is
    // Saved although nothing is written.
    auto save = [guard, working, task](QWidget* context) {
        if (!guard)
            return dialogs::SaveOutcome::Saved;
        const Bilingual warning = planner::emptyTaskWarning();
        // Trimming serves this test alone; the title is passed on as it was typed.
        if (working->title.trimmed().isEmpty()) {
            dialogs::warn(context, guard->isEnglish(), warning);
            return dialogs::SaveOutcome::Refused;
        }
        if (planner::holdsTask(guard->data().tasks, task))
            guard->setState([&] { planner::editTask(*task, working->title, working->priority); });
        return dialogs::SaveOutcome::Saved;
    };
    dialogs::showEditDialog(parent, english, fields, save, QStringLiteral("تعديل المهمة"), QStringLiteral("Edit Task"));
}

void deleteTask(TarnwickScreenState& state, QWidget* parent, const QString& homeDay, TaskItem* task) {
    // The question's text is made while the task is known to exist; the callback uses the pointer
    // only after holdsTask has confirmed it.
    const Bilingual question = planner::deleteTaskQuestion(*task);
    QPointer<TarnwickScreenState> guard(&state);
    dialogs::confirmDelete(parent, state.isEnglish(), question.ar, question.en, [guard, homeDay, task](bool yes) {
        if (!yes || !guard || !planner::holdsTask(guard->data().tasks, task))
            return;
        guard->setState([&] {
            // The id is read before the task is deleted; in the reverse order this line would use
            // a task that is gone.
            guard->collapsedGroups.remove(task->id);
            planner::deleteTask(guard->data().tasks, homeDay, task);
        });
    });
}

void deleteSubtask(TarnwickScreenState& state, QWidget* parent, TaskItem* group, TaskItem* subtask) {
    const Bilingual question = planner::deleteSubtaskQuestion(*group, *subtask);
    QPointer<TarnwickScreenState> guard(&state);
    dialogs::confirmDelete(parent, state.isEnglish(), question.ar, question.en, [guard, group, subtask](bool yes) {
        // Both must still be held: the subtask may have been removed while its group stayed, or
        // the whole group may have gone.
        if (!yes || !guard || !planner::holdsTask(guard->data().tasks, group) ||
            !planner::holdsTask(guard->data().tasks, subtask))
            return;
        guard->setState([&] {
            planner::deleteSubtask(*group, subtask, todayKey());
            // Removing a subtask can leave a task that no longer counts as a group, and its
            // collapsed mark is then dropped.
            if (!group->isGroup())
                guard->collapsedGroups.remove(group->id);
        });
    });
}

// There is nothing to cancel here, since an added subtask is in the state at once. Closing the
// dialog another way than with Done loses only the text still in the field.
void addSubtasks(TarnwickScreenState& state, QWidget* parent, TaskItem* task) {
    const bool english = state.isEnglish();
    auto* dialog = new PaperDialog(parent, state.dir());
    dialog->setObjectName(QStringLiteral("addSubtasksDialog"));
    dialog->setTitle(plannerIconPixmap(PlannerIcon::ListAdd, palette::brown, 24),
                     pick(english, QStringLiteral("المهام الفرعية لـ \"%1\"").arg(task->title),
                          QStringLiteral("Tasks inside \"%1\"").arg(task->title)));

    auto* content = new QWidget(dialog);
    content->setFixedWidth(420);
    content->setStyleSheet(fieldSheet());
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new QLabel(content);
    list->setObjectName(QStringLiteral("subtaskList"));
    // Titles are user text; as plain text, something like <b> in one is shown as typed and not
    // taken as formatting.
    list->setTextFormat(Qt::PlainText);
    list->setWordWrap(true);
    list->setFont(sizedFont(list->font(), 14.5));
    list->setStyleSheet(paletteSheet(QStringLiteral("color: @paperInk;")));
    layout->addWidget(list);

    auto* row = new QHBoxLayout;
    auto* field = new QLineEdit(content);
    field->setObjectName(QStringLiteral("subtaskField"));
    field->setPlaceholderText(pick(english, QStringLiteral("مهمة فرعية جديدة (اضغط Enter)"),
                                   QStringLiteral("New task inside (press Enter)")));
    auto* plus = new QToolButton(content);
    plus->setObjectName(QStringLiteral("subtaskAdd"));
    plus->setIcon(plannerIcon(PlannerIcon::Plus, palette::brown, 22));
    plus->setIconSize(QSize(22, 22));
    plus->setAutoRaise(true);
    plus->setCursor(Qt::PointingHandCursor);
    row->addWidget(field, 1);
    row->addWidget(plus);
    layout->addLayout(row);
    dialog->body()->addWidget(content);

    auto* done =
        named(filledButton(pick(english, QStringLiteral("تم"), QStringLiteral("Done")), palette::brown, dialog),
              QStringLiteral("subtasksDone"));
    dialog->buttons()->addWidget(done);

    QPointer<TarnwickScreenState> guard(&state);
    // The helpers below are copied into the connections, because they run long after this
    // function's locals are gone.
    auto alive = [guard, task] { return guard && planner::holdsTask(guard->data().tasks, task); };
    // Rebuilds the whole text from the task, so it also picks up changes made elsewhere since the
    // last call. An empty list is hidden and takes no space.
    auto showList = [list, task, alive] {
        if (!alive())
            return;
        QStringList lines;
        for (const auto& inside : task->subtasks)
            lines << (inside->isDone ? QStringLiteral("✅") : QStringLiteral("◻️")) + QStringLiteral("  ") +
                         inside->title;
        list->setText(lines.join(QLatin1Char('\n')));
        list->setVisible(!lines.isEmpty());
    };
    // Blank text is ignored. When the task has gone nothing is added and the text stays in the
    // field.
    auto add = [guard, field, task, alive, showList] {
        if (!alive() || field->text().trimmed().isEmpty())
            return;
        const QString text = field->text();
        guard->setState([&] { planner::addSubtask(*task, text, todayKey(), guard->collapsedGroups); });
        field->clear();
        showList();
    };
    showList();
    // The dialog is the context of these connections, so they end with it and add cannot run on a
    // deleted field or label.
    QObject::connect(field, &QLineEdit::returnPressed, dialog, add);
    QObject::connect(plus, &QToolButton::clicked, dialog, add);
    QObject::connect(done, &QPushButton::clicked, dialog, [dialog, add] {
        // Text typed but not confirmed with Enter is added before closing, so Done does not lose
        // it.
        add();
        dialog->accept();
    });
    // open returns at once and does not wait for the user, so the focus can be set on the visible
    // dialog.
    dialog->open();
    field->setFocus();
}

} // namespace tasks_ui
