#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class TarnwickScreenState;
class PaperPage;
class FoldStrip;
class MiniCalendar;
class DayNavigationRow;

// The planner spread, left to right in both languages: the tasks page (10 parts), the fold (24 px) and the
// schedule page (11 parts) with the day navigation row and the month calendar pinned where reading ends.
class PlannerSpread final : public QWidget {
    Q_OBJECT
public:
    static constexpr int calendarTop = 14;
    static constexpr int calendarSide = 18;

    PlannerSpread(TarnwickScreenState& state, QWidget* parent = nullptr);

    PaperPage* tasksPage() const { return tasksPage_; }
    PaperPage* schedulePage() const { return schedulePage_; }
    MiniCalendar* calendar() const { return calendar_; }
    DayNavigationRow* dayNavigation() const { return dayNavigation_; }

    // Whether a day holds tasks or appointments of its own (carried-over groups live under their home day).
    static bool dayHasEntries(const TarnwickScreenState& state, const QDate& day);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placeCalendar();

    TarnwickScreenState& state_;
    PaperPage* tasksPage_;
    FoldStrip* fold_;
    PaperPage* schedulePage_;
    DayNavigationRow* dayNavigation_;
    MiniCalendar* calendar_;
    // What the spread was last drawn with; the calendar's marks follow the task and appointment days.
    int drawnTheme_ = -1;
    int drawnEnglish_ = -1;
    QDate drawnDay_;
    QString drawnCalendar_;
};
