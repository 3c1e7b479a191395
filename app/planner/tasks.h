#pragma once

#include "core/bilingual.h"
#include "core/ordered_map.h"
#include "core/records.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The rules of the tasks page as plain functions over the day map: which tasks a day shows, the rows of the
// page, and every change the page makes. The view asks its questions first and then calls these.
namespace planner {

using TaskMap = OrderedMap<QString, TaskList>;
// The ids of the folded groups. Keyed by id, not by address: a task replaced (by sync, by an undo) keeps its
// fold, and a new task never inherits the fold of a gone one whose memory it happens to reuse.
using CollapsedGroups = QSet<QString>;

// The four priorities, in the order of every picker.
const QStringList& priorities();

// A top-level task shown on a page, with the day under which it is stored.
struct VisibleTask {
    TaskItem* task = nullptr;
    QString homeDay;
};

// One row of the page: a task, its home day, and its group (null for a top-level task).
struct TaskRow {
    TaskItem* task = nullptr;
    QString homeDay;
    TaskItem* parent = nullptr;
};

// The top-level tasks of a day's page: open groups carried forward from earlier days and groups completed on
// this day but written on another come first, in the map's order; then the day's own tasks in stored order.
// A done group shows only on the day it was completed. Keys that name no date never carry anything forward.
// groupDays, when given, are all the days of tasks whose lists hold a group (the notebook's pieces keep them): when
// they are few, only those are looked at, instead of every day.
std::vector<VisibleTask> visibleTasks(const TaskMap& tasks, const QString& day,
                                      const QSet<QString>* groupDays = nullptr);

// The visible tasks with the inside tasks of every unfolded group below their group.
std::vector<TaskRow> taskRows(const TaskMap& tasks, const QString& day, const CollapsedGroups& collapsed,
                              const QSet<QString>* groupDays = nullptr);

// Every group of the notebook with its home day, gathered once in the map's order (from groupDays when given, as
// for visibleTasks), the home day's date read once. A page turn asks it for the tasks carried to the new day:
// a pass over the groups, with no day looked up or key read again. Whether a group shows is decided when asked,
// from its flags as they are then; which tasks are groups, and where they live, is fixed when it is gathered:
// gather again after any change to a day that holds or held a group (NotebookChange::groups()).
class GroupsAway {
public:
    GroupsAway() = default;
    GroupsAway(const TaskMap& tasks, const QSet<QString>* groupDays);
    // visibleTasks(tasks, day) of the notebook as gathered: the same tasks in the same order.
    std::vector<VisibleTask> visibleTasks(const TaskMap& tasks, const QString& day) const;

private:
    struct Group {
        TaskItem* task = nullptr;
        QString homeDay;
        std::optional<QDate> home; // none for a key that names no date
    };
    std::vector<Group> groups_;
};

// taskRows over groups gathered before.
std::vector<TaskRow> taskRows(const TaskMap& tasks, const QString& day, const CollapsedGroups& collapsed,
                              const GroupsAway& groupsAway);

// Adds the trimmed text at the front of the day's list; null (nothing added) when it is blank.
TaskItem* submitQuickTask(TaskMap& tasks, const QString& day, const QString& text, const QString& priority);

// Ticks or unticks a row. A group's own box is never ticked by hand: answers false and changes nothing.
// An inside task brings its group in line, completing it under todayKey (the real date, not the page's).
bool toggleTask(TaskItem& task, TaskItem* parent, const QString& todayKey);

// Stores the trimmed title and the priority; false (nothing changed) when the title is blank.
bool editTask(TaskItem& task, const QString& title, const QString& priority);

// Removes a top-level task with its inside tasks from its home day's list (the day list stays, maybe empty).
bool deleteTask(TaskMap& tasks, const QString& homeDay, const TaskItem* task);

// Removes an inside task. A group left without inside tasks is a plain task again: its tick stays as it was
// and its completion day is forgotten; otherwise the group follows its remaining inside tasks.
bool deleteSubtask(TaskItem& group, const TaskItem* subtask, const QString& todayKey);

// Appends the trimmed text as an inside task with the group's priority, reopens a done group when needed and
// unfolds the group. Null (nothing added) when the text is blank.
TaskItem* addSubtask(TaskItem& group, const QString& text, const QString& todayKey, CollapsedGroups& collapsed);

// Whether the task is still held by the map, at the top of a day or inside a group. Dialogs that outlive a
// redraw check this before they change a task, since sync may have replaced it meanwhile.
bool holdsTask(const TaskMap& tasks, const TaskItem* task);

// Texts of the tasks page.
Bilingual deleteTaskQuestion(const TaskItem& task);
Bilingual deleteSubtaskQuestion(const TaskItem& group, const TaskItem& subtask);
Bilingual groupCheckMessage();
Bilingual emptyTaskWarning();

} // namespace planner
