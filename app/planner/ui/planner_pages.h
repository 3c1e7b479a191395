#pragma once

class QWidget;
class TarnwickScreenState;

// The contents of the two planner pages, laid over their ruled paper by the planner spread. Each content widget
// follows the screen state on its own (it listens to TarnwickScreenState::changed) and takes its colours from the
// document's paper theme and its direction from the language.
namespace planner_pages {

// The tasks page (left): title, task list, quick task bar. Rows of 40 sit on the lines (first line at 74).
QWidget* makeTasksPageContent(TarnwickScreenState& state, QWidget* parent);

// The schedule page (right): title, then the given day navigation row, the hour list and the quick appointment
// bar. Rows of 36 sit on the lines (first line at 96). The month calendar is pinned over the top corner where
// reading ends (174 + 12 wide); keep the end of the title free there.
QWidget* makeSchedulePageContent(TarnwickScreenState& state, QWidget* dayNavigationRow, QWidget* parent);

} // namespace planner_pages
