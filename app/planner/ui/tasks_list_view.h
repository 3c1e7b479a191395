#pragma once

#include "core/ui/colour_texts_ahead.h"
#include "core/ui/paper_theme.h"
#include "core/ui/static_texts.h"
#include "planner/tasks.h"

#include <QWidget>

#include <vector>

// The rows of the tasks page, painted: fold chevron, check box, title, the n/m badge of groups and the priority
// of top-level tasks. Each row is exactly one ruled line high. Taps are reported by row index; the page acts.
class TaskListView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int rowHeight = 40;
    static constexpr int indent = 30;

    explicit TaskListView(QWidget* parent = nullptr);
    // The priority marks (colour emoji) as a view with the application's font draws them on the primary screen,
    // for drawing ahead on another thread before the first frame.
    static colour_texts_ahead::Request prioritiesAhead();
    void setRows(std::vector<planner::TaskRow> rows, const PaperTheme& theme, Qt::LayoutDirection direction);
    const std::vector<planner::TaskRow>& rows() const { return rows_; }

    // Hit areas of a row in this widget's coordinates (empty where the row has no such part).
    QRect foldRect(int row) const;
    QRect checkRect(int row) const;
    QRect titleRect(int row) const;

signals:
    void foldClicked(int row);
    void checkClicked(int row);
    void titleClicked(int row, const QPoint& globalPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Zone { None, Fold, Check, Title };
    struct Layout {
        QRect fold, check, title, badge, priority, tapTitle;
    };
    Layout layoutOf(int row) const;
    QRect place(const QRect& ltr, int row) const; // mirrors for right-to-left and moves to the row
    std::pair<int, Zone> hit(const QPoint& pos) const;
    QString badgeText(const TaskItem& task) const;

    std::vector<planner::TaskRow> rows_;
    PaperTheme theme_;
    Qt::LayoutDirection direction_ = Qt::RightToLeft;
    std::pair<int, Zone> pressed_{-1, Zone::None};
    StaticTexts texts_;
};
