// Stand-in contents of the planner pages until the task list and the hour list exist: the page titles and,
// on the schedule page, the day navigation row.

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "planner/ui/planner_pages.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Stacks the title, the optional widget and empty space in one column. Text, colour and direction
// are left to the refresh lambda, which runs only from here and from the state's own signal, so
// its reference to state is not used once the state is gone.
QWidget* titledPage(TarnwickScreenState& state, const QString& ar, const QString& en, QWidget* below, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 22, 28, 24);
    layout->setSpacing(12);
    auto* title = new QLabel(page);
    title->setFont(sizedFont(title->font(), 21, QFont::Bold));
    layout->addWidget(title);
    // Null for the tasks page, which has no row under its title. Adding the widget also makes it a
    // child of page.
    if (below)
        layout->addWidget(below);
    layout->addStretch(1);
    auto refresh = [&state, page, title, ar, en] {
        page->setLayoutDirection(state.dir());
        title->setText(state.t(ar, en));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(paperTheme(state.data().paperTheme).ink.name()));
    };
    // With page as the context object the connection ends when page is destroyed, so the captured
    // pointers stay valid.
    QObject::connect(&state, &TarnwickScreenState::changed, page, refresh);
    // The signal reports only later changes, so the first fill is done here.
    refresh();
    return page;
}

} // namespace

namespace planner_pages {

QWidget* makeTasksPageContent(TarnwickScreenState& state, QWidget* parent) {
    return titledPage(state, QStringLiteral("مهام اليوم"), QStringLiteral("Today's Tasks"), nullptr, parent);
}

QWidget* makeSchedulePageContent(TarnwickScreenState& state, QWidget* dayNavigationRow, QWidget* parent) {
    return titledPage(state, QStringLiteral("المواعيد والجدول الزمني"), QStringLiteral("Appointments & Schedule"),
                      dayNavigationRow, parent);
}

} // namespace planner_pages
