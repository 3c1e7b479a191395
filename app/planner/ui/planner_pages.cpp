/*
 * Builds the two planner page contents as TasksPage and SchedulePage, so callers of planner_pages
 * need only a QWidget pointer and neither class.
 */
#include "planner/ui/planner_pages.h"

#include "planner/ui/schedule_page.h"
#include "planner/ui/tasks_page.h"

namespace planner_pages {

QWidget* makeTasksPageContent(TarnwickScreenState& state, QWidget* parent) {
    return new TasksPage(state, parent);
}

QWidget* makeSchedulePageContent(TarnwickScreenState& state, QWidget* dayNavigationRow, QWidget* parent) {
    return new SchedulePage(state, dayNavigationRow, parent);
}

} // namespace planner_pages
