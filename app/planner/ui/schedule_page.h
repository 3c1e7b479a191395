#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

class HourListView;
class QLabel;
class QScrollArea;
class QuickAppointmentBar;
class TarnwickScreenState;

// The right page of the planner: "Appointments & Schedule", the day navigation row, the 24 hour rows and the
// quick appointment bar.
class SchedulePage final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxScrollTries = 50;
    static constexpr int scrollRetryMs = 100;

    SchedulePage(TarnwickScreenState& state, QWidget* dayNavigationRow, QWidget* parent = nullptr);
    HourListView* hours() const { return hours_; }
    QScrollArea* scrollArea() const { return scroll_; }
    QuickAppointmentBar* bar() const { return bar_; }
    QLabel* title() const { return title_; }

    // The part of the page a card lies over (the month calendar, in this page's coordinates): the title keeps
    // clear of it, drawn smaller and then shortened when the page is too narrow for it at its full size.
    void keepTitleClearOf(const QRect& covered);

    // Books the text of the quick bar; asks first when the time is taken. Nothing is booked and the text stays
    // when that question is cancelled.
    void submitQuickAppointment();

signals:
    // A payment reminder's menu entries. The wallet answers them; the notebook screen connects the two.
    void planRequested(const QString& planId);
    void paymentPaidRequested(const QString& planId, int paymentIndex, bool paid);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fitTitle();
    void scrollHoursTo7();
    void onRow(int row);
    void onChip(int row, int index, const QPoint& globalPos);
    void book(const struct BookingRequest& request, bool replace);

    TarnwickScreenState& state_;
    QLabel* title_;
    QScrollArea* scroll_;
    HourListView* hours_;
    QuickAppointmentBar* bar_;
    QString titleText_;
    QRect covered_;
    // What the page was last drawn with: each part is redrawn only when what it shows changed.
    int drawnTheme_ = -1;
    int drawnEnglish_ = -1;
    QString drawnDay_;
    QString drawnQuickSlot_;
    QString drawnBar_;
    bool openedAtHour_ = false;
};
