#pragma once

#include <QAbstractListModel>

struct NotebookData;
struct WalletTransaction;

namespace wallet {

// The wallet history as a list model: one row per transaction, newest first. Lines are written only when the
// view asks for a row, so a long history costs only what is on screen.
class HistoryModel final : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, AmountRole, KindRole, ExpenseRole };

    explicit HistoryModel(const NotebookData* data, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The document changed (a redraw): rows are read again.
    void refresh();
    const WalletTransaction* transactionAt(int row) const;

    // How many lines were written since the model was made (a long history must not write them all).
    qint64 linesBuilt() const { return linesBuilt_; }

private:
    const NotebookData* data_;
    mutable qint64 linesBuilt_ = 0;
};

} // namespace wallet
