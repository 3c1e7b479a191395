#pragma once

#include <QString>

class QWidget;
class TarnwickScreenState;
struct TaskItem;

// The dialogs of the tasks page. Each asks first and then changes the document through the screen state, so
// every change is saved at once. A task that disappeared meanwhile (sync) is left alone.
namespace tasks_ui {

void editTask(TarnwickScreenState& state, QWidget* parent, TaskItem* task);
void deleteTask(TarnwickScreenState& state, QWidget* parent, const QString& homeDay, TaskItem* task);
void deleteSubtask(TarnwickScreenState& state, QWidget* parent, TaskItem* group, TaskItem* subtask);
// The "Tasks inside" dialog: Enter or the plus button adds, "Done" adds what is typed and closes.
void addSubtasks(TarnwickScreenState& state, QWidget* parent, TaskItem* task);

} // namespace tasks_ui
