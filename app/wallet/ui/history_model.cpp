/*
 * Presents the notebook's transactions as a flat list: row n is element n of the vector, read
 * afresh on each request, with no copy held here. Subtitle and amount are written by historyLine,
 * while title, kind and expense flag come straight from the transaction. After the vector changes,
 * refresh has to run so that attached views drop the row count they remember.
 */
#include "wallet/ui/history_model.h"

#include "core/notebook_data.h"
#include "wallet/transactions.h"

namespace wallet {

HistoryModel::HistoryModel(const NotebookData* data, QObject* parent) : QAbstractListModel(parent), data_(data) {}

int HistoryModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !data_)
        return 0;
    return int(data_->transactions.size());
}

QVariant HistoryModel::data(const QModelIndex& index, int role) const {
    const WalletTransaction* tx = index.isValid() && !index.parent().isValid() ? transactionAt(index.row()) : nullptr;
    if (!tx)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return tx->title;
    case KindRole:
        return int(kindOf(*tx));
    case ExpenseRole:
        return tx->isExpense;
    case SubtitleRole:
    case AmountRole: {
        // Counts text requests, not rows: asking one row for both subtitle and amount adds 2,
        // since each request writes the line anew.
        ++linesBuilt_;
        const HistoryLine line = historyLine(*tx);
        return role == SubtitleRole ? line.subtitle : line.amount;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const {
    auto names = QAbstractListModel::roleNames();
    names.insert(TitleRole, "title");
    names.insert(SubtitleRole, "subtitle");
    names.insert(AmountRole, "amount");
    names.insert(KindRole, "kind");
    names.insert(ExpenseRole, "isExpense");
    return names;
}

void HistoryModel::refresh() {
    beginResetModel();
    endResetModel();
}

const WalletTransaction* HistoryModel::transactionAt(int row) const {
    if (!data_ || row < 0 || std::size_t(row) >= data_->transactions.size())
        return nullptr;
    return data_->transactions[std::size_t(row)].get();
}

} // namespace wallet
