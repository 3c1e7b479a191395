#pragma once

#include <QDate>
#include <QWidget>

class QLabel;
class QToolButton;

// Above the hour list: a back button, the long date of the shown day, a forward button, in the language's
// direction. The chevrons point against and along the reading direction.
class DayNavigationRow final : public QWidget {
    Q_OBJECT
public:
    explicit DayNavigationRow(QWidget* parent = nullptr);
    void setDay(const QDate& day, bool english, bool darkPaper);
    QString dateText() const;
    QToolButton* backButton() const { return back_; }
    QToolButton* forwardButton() const { return forward_; }

signals:
    void backRequested();
    void forwardRequested();

private:
    QToolButton* back_;
    QLabel* date_;
    QToolButton* forward_;
    // The look the buttons were last given (-1: none yet); another day in the same look changes the date alone.
    int drawnEnglish_ = -1;
    int drawnDark_ = -1;
};
