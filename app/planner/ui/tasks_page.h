#pragma once

#include "planner/tasks.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class TarnwickScreenState;
class TaskListView;

// The bar at the bottom of the tasks page: a field, the priority of the next task and a send button.
class QuickTaskBar final : public QWidget {
    Q_OBJECT
public:
    explicit QuickTaskBar(QWidget* parent = nullptr);
    QLineEdit* field() const { return field_; }
    QComboBox* priority() const { return priority_; }
    QToolButton* sendButton() const { return send_; }
    void setLook(bool english, bool dark, const QColor& ink);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLineEdit* field_;
    QComboBox* priority_;
    QToolButton* send_;
    bool dark_ = false;
};

// The left page of the planner: "Daily Tasks", the rows of the shown day and the quick task bar.
class TasksPage final : public QWidget {
    Q_OBJECT
public:
    explicit TasksPage(TarnwickScreenState& state, QWidget* parent = nullptr);
    TaskListView* list() const { return list_; }
    QuickTaskBar* bar() const { return bar_; }
    void submitQuickTask();

private:
    void refresh();
    void onFold(int row);
    void onCheck(int row);
    void onTitle(int row, const QPoint& globalPos);

    TarnwickScreenState& state_;
    QLabel* title_;
    QScrollArea* scroll_;
    TaskListView* list_;
    QuickTaskBar* bar_;
    // What the page was last drawn with: redrawn only when one of these or the tasks it shows changed.
    int drawnTheme_ = -1;
    int drawnEnglish_ = -1;
    QString drawnDay_;
    QSet<QString> drawnCollapsed_;
    // The notebook's groups as gathered at the last change to a day holding one; another day's rows come from
    // them without a pass over the notebook.
    std::optional<planner::GroupsAway> groupsAway_;
};
