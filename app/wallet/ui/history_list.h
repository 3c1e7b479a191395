#pragma once

#include "core/ui/palette.h"

#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>

struct NotebookData;

namespace wallet {

class HistoryModel;

// Paints one history line: the kind's icon, the title with the dimmed second line, and the amount.
class HistoryDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int lineHeight = 54;
    explicit HistoryDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}
    void setInk(const QColor& ink) { ink_ = ink; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor ink_{palette::paperInk};
};

// The history list of the wallet: scrolls by itself and builds only the lines in view. A click on a line asks
// for its menu at the click position.
class HistoryList final : public QListView {
    Q_OBJECT
public:
    HistoryList(const NotebookData* data, QWidget* parent = nullptr);
    HistoryModel* historyModel() const { return model_; }
    void setInk(const QColor& ink);
    // The list covers the ruled lines of the page with the paper colour, so no line runs through its text.
    void setPaper(const QColor& paper);
    // The document changed: lines are read again, the scroll position stays.
    void refresh();

signals:
    void lineClicked(int row, const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    HistoryModel* model_;
    HistoryDelegate* delegate_;
};

// Colours of the kinds of money movement.
namespace kindColors {
inline const QColor transfer{palette::blue};
inline const QColor installment{palette::amberDeep};
inline const QColor expense{palette::red600};
inline const QColor deposit{palette::green};
} // namespace kindColors

} // namespace wallet
