/*
 * Decides which tasks a day's page shows and changes them as the user adds, checks, edits and
 * deletes. Tasks are stored under a home day; plain ones show only there, while an open group is
 * also carried to later days and a finished one to the day it was finished. The carried groups
 * come first, then the day's own tasks, and the result is flattened into rows with the subtasks of
 * open groups. The map owns the tasks, and rows and results borrow pointers, so they must be
 * rebuilt after a removal. GroupsAway gathers the groups once so that several days can be asked
 * without searching the map again.
 */
#include "planner/tasks.h"

#include "core/day_keys.h"

#include <algorithm>
#include <optional>

namespace planner {

const QStringList& priorities() {
    static const QStringList list{QStringLiteral("🚨"), QStringLiteral("🔥"), QStringLiteral("⭐"), QStringLiteral("📌")};
    return list;
}

namespace {

// Whether a task stored under another day than `day` appears on that day's page. The home day's date is read
// from its key at most once per day (home), and only when an open group needs it.
bool shownAway(const TaskItem& task, const QString& homeDay, const QString& day, const std::optional<QDate>& date,
               std::optional<std::optional<QDate>>& home) {
    if (!task.isGroup())
        return false;
    // A finished group leaves the days it was carried to and stays only on its finishing day. With
    // no doneKey the comparison is false, and shownAtHome keeps it on its home day instead.
    if (task.isDone)
        return task.doneKey == day;
    // A day whose key cannot be read has no place in time, so no open group is carried to it.
    if (!date)
        return false;
    // The outer optional tells whether the key was read yet, the inner one whether it named a real
    // day. An unreadable key is thus remembered and not parsed again for the next group.
    if (!home)
        home = tryKeyToDate(homeDay);
    // An open group stored under 2026-1-9 shows on 2026-1-12 but not on 2026-1-8.
    return *home && *date >= **home;
}

// The home-day counterpart of shownAway: a group finished on another day disappears from its home
// page, while plain tasks stay, done or not.
bool shownAtHome(const TaskItem& task, const QString& day) {
    if (!task.isGroup() || !task.isDone)
        return true;
    return !task.doneKey || *task.doneKey == day;
}

std::vector<TaskRow> rowsOf(const std::vector<VisibleTask>& visibleTasks, const CollapsedGroups& collapsed) {
    std::vector<TaskRow> rows;
    for (const VisibleTask& visible : visibleTasks) {
        // The null parent marks a top-level row; subtask rows carry their group there and share
        // its home day.
        rows.push_back({visible.task, visible.homeDay, nullptr});
        if (!visible.task->isGroup() || collapsed.contains(visible.task->id))
            continue;
        for (const auto& subtask : visible.task->subtasks)
            rows.push_back({subtask.get(), visible.homeDay, visible.task});
    }
    return rows;
}

// The day's own tasks that its page shows, after what other days carried to it.
void addOwnTasks(const TaskMap& tasks, const QString& day, std::vector<VisibleTask>& shown) {
    if (const TaskList* own = tasks.find(day))
        for (const auto& task : *own)
            if (shownAtHome(*task, day))
                shown.push_back({task.get(), day});
}

} // namespace

// Both ways of walking the map must give the same tasks in the same order; groupDays only saves
// time and has to name each day that holds a group, or its groups are missed.
std::vector<VisibleTask> visibleTasks(const TaskMap& tasks, const QString& day, const QSet<QString>* groupDays) {
    const std::optional<QDate> date = tryKeyToDate(day);
    std::vector<VisibleTask> carried;
    auto carry = [&](const QString& homeDay, const TaskList& list) {
        // One per list, because the remembered date belongs to this home day alone.
        std::optional<std::optional<QDate>> home;
        for (const auto& task : list)
            if (shownAway(*task, homeDay, day, date, home))
                carried.push_back({task.get(), homeDay});
    };
    // Only days holding a group carry anything; they are visited in the map's order. Looking them up costs more
    // than passing a day by, so the index is used only when it leaves out most days.
    if (groupDays && std::size_t(groupDays->size()) * 4 < tasks.size()) {
        // With 100 days in the map, 24 group days take this path and 25 do not. A QSet has no
        // useful order, so positions are collected and sorted to get the map's order back.
        std::vector<std::pair<std::size_t, const QString*>> order;
        order.reserve(std::size_t(groupDays->size()));
        // The set may name days that the map no longer holds; they are skipped, which makes the
        // dereferenced find below valid.
        for (const QString& homeDay : *groupDays)
            if (homeDay != day && tasks.contains(homeDay))
                order.emplace_back(tasks.indexOf(homeDay), &homeDay);
        std::sort(order.begin(), order.end());
        for (const auto& [position, homeDay] : order)
            carry(*homeDay, *tasks.find(*homeDay));
    } else {
        for (const auto& [homeDay, list] : tasks)
            if (homeDay != day)
                carry(homeDay, list);
    }
    addOwnTasks(tasks, day, carried);
    return carried;
}

std::vector<TaskRow> taskRows(const TaskMap& tasks, const QString& day, const CollapsedGroups& collapsed,
                              const QSet<QString>* groupDays) {
    return rowsOf(visibleTasks(tasks, day, groupDays), collapsed);
}

// Keeps pointers to the tasks, so the object must not be used after one of them is deleted, and
// groups added later are not seen. Without groupDays the whole map is searched.
GroupsAway::GroupsAway(const TaskMap& tasks, const QSet<QString>* groupDays) {
    auto gather = [this](const QString& homeDay, const TaskList& list) {
        std::optional<std::optional<QDate>> home;
        for (const auto& task : list)
            if (task->isGroup()) {
                // Read at most once per day, and not at all for a day without groups.
                if (!home)
                    home = tryKeyToDate(homeDay);
                groups_.push_back({task.get(), homeDay, *home});
            }
    };
    if (groupDays) {
        // The group days' places in the map marked, then taken in the map's order: one bit a day of the map, where a
        // list of places to sort took a fresh mapping of its own in a long notebook (each of its pages a fault). A day
        // holds one group as a rule: the list is made that long at once, not doubled (and copied) up to it.
        std::vector<bool> held(tasks.size());
        std::size_t days = 0;
        // Positions outside the map are dropped by the size test, so a stale key sets no bit.
        for (const QString& homeDay : *groupDays)
            if (const std::size_t at = tasks.indexOf(homeDay); at < held.size()) {
                held[at] = true;
                ++days;
            }
        groups_.reserve(days);
        for (std::size_t at = 0; at < held.size(); ++at)
            if (held[at]) {
                const auto& [homeDay, list] = *(tasks.begin() + std::ptrdiff_t(at));
                gather(homeDay, list);
            }
    } else {
        for (const auto& [homeDay, list] : tasks)
            gather(homeDay, list);
    }
}

// Gives what the free visibleTasks gives, from the gathered groups. The tasks must be the map the
// object was built from, since the day's own tasks are read from it here.
std::vector<VisibleTask> GroupsAway::visibleTasks(const TaskMap& tasks, const QString& day) const {
    const std::optional<QDate> date = tryKeyToDate(day);
    std::vector<VisibleTask> shown;
    for (const Group& group : groups_) {
        const TaskItem& task = *group.task;
        // Own groups are left to addOwnTasks, or they would appear twice. Whether a task is still
        // a group, and whether it is done, is read now and not at gathering time.
        if (group.homeDay == day || !task.isGroup())
            continue;
        // The same rule as shownAway: the finishing day for a done group, otherwise a readable
        // date on or after a readable home date.
        if (task.isDone ? task.doneKey == day : date && group.home && *date >= *group.home)
            shown.push_back({group.task, group.homeDay});
    }
    addOwnTasks(tasks, day, shown);
    return shown;
}

std::vector<TaskRow> taskRows(const TaskMap& tasks, const QString& day, const CollapsedGroups& collapsed,
                              const GroupsAway& groupsAway) {
    return rowsOf(groupsAway.visibleTasks(tasks, day), collapsed);
}

TaskItem* submitQuickTask(TaskMap& tasks, const QString& day, const QString& text, const QString& priority) {
    const QString title = text.trimmed();
    if (title.isEmpty())
        return nullptr;
    // Reached only with a real title, so blank input does not leave an empty day in the map.
    TaskList& list = tasks[day];
    // New tasks go on top of the day's own list.
    list.insert(list.begin(), std::make_unique<TaskItem>(title, priority));
    return list.front().get();
}

// A group's check follows from its subtasks, so toggling it directly is refused; groupCheckMessage
// has the text that explains this.
bool toggleTask(TaskItem& task, TaskItem* parent, const QString& todayKey) {
    if (task.isGroup())
        return false;
    task.isDone = !task.isDone;
    // Comes after the flip so that the group is worked out from the new state. The day passed in
    // is the current day, which need not be the page being viewed.
    if (parent)
        parent->refreshGroupDone(todayKey);
    return true;
}

bool editTask(TaskItem& task, const QString& title, const QString& priority) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return false;
    task.title = trimmed;
    task.priority = priority;
    return true;
}

namespace {

// Compares addresses, so equal titles are no problem. The erase destroys the task, and its
// subtasks with it.
bool removeFrom(TaskList& list, const TaskItem* task) {
    const auto it = std::find_if(list.begin(), list.end(), [task](const auto& item) { return item.get() == task; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

bool deleteTask(TaskMap& tasks, const QString& homeDay, const TaskItem* task) {
    // find does not add a list for an unknown day, as the index operator would.
    TaskList* list = tasks.find(homeDay);
    return list && removeFrom(*list, task);
}

bool deleteSubtask(TaskItem& group, const TaskItem* subtask, const QString& todayKey) {
    if (!removeFrom(group.subtasks, subtask))
        return false;
    // Asked again after the removal, which may have taken the last subtask. A task that is no
    // longer a group has no use for a finishing day, so doneKey is cleared, while isDone keeps its
    // value.
    if (group.isGroup())
        group.refreshGroupDone(todayKey);
    else
        group.doneKey.reset();
    return true;
}

TaskItem* addSubtask(TaskItem& group, const QString& text, const QString& todayKey, CollapsedGroups& collapsed) {
    const QString title = text.trimmed();
    if (title.isEmpty())
        return nullptr;
    // The subtask starts with the priority its group has now; later changes to the group do not
    // reach it.
    group.subtasks.push_back(std::make_unique<TaskItem>(title, group.priority));
    // An unfinished subtask has joined, so the group's done state must be worked out again.
    group.refreshGroupDone(todayKey);
    // Opens the group, since rowsOf leaves out the subtasks of a collapsed one and the new row
    // would stay hidden.
    collapsed.remove(group.id);
    return group.subtasks.back().get();
}

// Only addresses are compared and task is not read through. The search covers top-level tasks and
// their direct subtasks, on all days.
bool holdsTask(const TaskMap& tasks, const TaskItem* task) {
    for (const auto& [day, list] : tasks)
        for (const auto& top : list) {
            if (top.get() == task)
                return true;
            for (const auto& inside : top->subtasks)
                if (inside.get() == task)
                    return true;
        }
    return false;
}

Bilingual deleteTaskQuestion(const TaskItem& task) {
    Bilingual text{QStringLiteral("هل تريد حذف المهمة \"%1\"؟").arg(task.title),
                   QStringLiteral("Delete the task \"%1\"?").arg(task.title)};
    const auto inside = task.subtasks.size();
    if (inside > 0) {
        // The count is filled in before the sentence is appended, so a "%1" inside the task's
        // title is not replaced by it.
        text.ar += QStringLiteral("\nوسيتم حذف %1 مهام فرعية معها.").arg(inside);
        text.en += QStringLiteral("\nAnd the %1 tasks inside it.").arg(inside);
    }
    return text;
}

Bilingual deleteSubtaskQuestion(const TaskItem& group, const TaskItem& subtask) {
    // Both titles are filled in by one call: with two chained calls, a "%2" in the first title
    // would be replaced by the second.
    return {QStringLiteral("هل تريد حذف \"%1\" من \"%2\"؟").arg(subtask.title, group.title),
            QStringLiteral("Delete \"%1\" from \"%2\"?").arg(subtask.title, group.title)};
}

Bilingual groupCheckMessage() {
    return {QStringLiteral("تُحدَّد المهمة المجمّعة كمنجزة تلقائياً عند إنجاز جميع المهام بداخلها"),
            QStringLiteral("A group is checked automatically when all its tasks are done")};
}

Bilingual emptyTaskWarning() {
    return {QStringLiteral("⚠️ اكتب المهمة"), QStringLiteral("⚠️ Enter the task")};
}

} // namespace planner
