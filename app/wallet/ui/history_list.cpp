/*
 * Draws the wallet's history as a list of lines of equal height and reports clicks on them. The
 * model supplies each line's kind, texts and amount through roles, and the delegate paints them
 * straight from those without creating widgets. Colors come from outside through setInk() and
 * setPaper(). After the notebook data changes, refresh() reloads the model while keeping the
 * scroll position.
 */
#include "wallet/ui/history_list.h"

#include "wallet/transactions.h"
#include "wallet/ui/history_model.h"
#include "wallet/ui/wallet_icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextOption>

namespace wallet {

void HistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Transfers and installments are told apart by kind alone. The expense flag only decides
    // between the two remaining looks, for both the accent color here and the icon below.
    const auto kind = TxKind(index.data(HistoryModel::KindRole).toInt());
    const bool expense = index.data(HistoryModel::ExpenseRole).toBool();
    const QColor accent = kind == TxKind::Transfer      ? kindColors::transfer
                          : kind == TxKind::Installment ? kindColors::installment
                          : expense                     ? kindColors::expense
                                                        : kindColors::deposit;
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect r = option.rect.adjusted(6, 3, -6, -3);

    // The view uses one painter for many rows, so pen, brush, font and render hints are put back
    // at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = ink_;
        hover.setAlpha(18);
        painter->setPen(Qt::NoPen);
        painter->setBrush(hover);
        painter->drawRoundedRect(r, 8, 8);
    }
    const int iconSize = 30;
    const QRect iconBox(rtl ? r.right() - iconSize : r.left(), r.center().y() - iconSize / 2, iconSize, iconSize);
    const WalletIcon icon = kind == TxKind::Transfer      ? WalletIcon::Swap
                            : kind == TxKind::Installment ? WalletIcon::Repeat
                            : expense                     ? WalletIcon::UpCircle
                                                          : WalletIcon::DownCircle;
    paintWalletIcon(*painter, icon, iconBox, accent);

    // The amount keeps its natural width at the end side; title and second line take the rest.
    const QString amount = index.data(HistoryModel::AmountRole).toString();
    QFont amountFont = option.font;
    amountFont.setBold(true);
    amountFont.setPointSizeF(option.font.pointSizeF() * 1.05);
    // Measured with the bold, enlarged font that draws it. The regular font would give too narrow
    // a box.
    const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
    const QRect amountBox(rtl ? r.left() : r.right() - amountWidth, r.top(), amountWidth, r.height());
    painter->setFont(amountFont);
    painter->setPen(accent);
    // Amounts read left to right in both languages ("100.00 $ → 71.00 د.أ"), also around Arabic symbols.
    QTextOption ltr(Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight));
    ltr.setTextDirection(Qt::LeftToRight);
    painter->drawText(amountBox, amount, ltr);

    const int gap = 10;
    // The texts get what is left between icon and amount. For a left-to-right row spanning 6 to
    // 305, the icon ends at 35, so the text starts at 45. An amount 80 wide starts at 225, so the
    // text ends at 215.
    QRect textBox = r;
    if (rtl)
        textBox.setRight(iconBox.left() - gap), textBox.setLeft(amountBox.right() + gap);
    else
        textBox.setLeft(iconBox.right() + gap), textBox.setRight(amountBox.left() - gap);
    const Qt::Alignment align = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;

    QFont titleFont = option.font;
    titleFont.setBold(true);
    painter->setFont(titleFont);
    painter->setPen(ink_);
    // The title takes half the height plus 2 pixels and the second line gets the remainder: 22 and
    // 18 for a height of 40.
    const QRect titleBox(textBox.left(), textBox.top(), textBox.width(), textBox.height() / 2 + 2);
    painter->drawText(titleBox, align | Qt::TextSingleLine,
                      QFontMetrics(titleFont).elidedText(index.data(HistoryModel::TitleRole).toString(), Qt::ElideRight,
                                                         titleBox.width()));

    QFont subFont = option.font;
    subFont.setPointSizeF(option.font.pointSizeF() * 0.85);
    painter->setFont(subFont);
    // Derived from the ink color by transparency, so the second line stays fainter than the title
    // whatever ink is set.
    QColor dim = ink_;
    dim.setAlpha(150);
    painter->setPen(dim);
    const QRect subBox(textBox.left(), titleBox.bottom(), textBox.width(), textBox.height() - titleBox.height());
    painter->drawText(subBox, align | Qt::TextSingleLine,
                      QFontMetrics(subFont).elidedText(index.data(HistoryModel::SubtitleRole).toString(),
                                                       Qt::ElideRight, subBox.width()));
    painter->restore();
}

// Falls back to a width of 200 when the option carries no rectangle yet. The height must not vary
// by row, because the list declares uniform item sizes.
QSize HistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width() > 0 ? option.rect.width() : 200, lineHeight};
}

HistoryList::HistoryList(const NotebookData* data, QWidget* parent)
    : QListView(parent), model_(new HistoryModel(data, this)), delegate_(new HistoryDelegate(this)) {
    setObjectName(QStringLiteral("walletHistory"));
    setModel(model_);
    setItemDelegate(delegate_);
    // One line height for all rows: the view then asks only the rows it shows.
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFrameShape(QFrame::NoFrame);
    // Mouse tracking and the hover attribute let the view follow the pointer with no button
    // pressed, which the delegate's hover background relies on.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

// The view does not notice a color changed inside its delegate, so the repaint has to be
// requested.
void HistoryList::setInk(const QColor& ink) {
    delegate_->setInk(ink);
    viewport()->update();
}

// Replaces the whole style sheet, including the transparent background set in the constructor.
void HistoryList::setPaper(const QColor& paper) {
    setStyleSheet(QStringLiteral("QListView { background: %1; border-radius: 8px; }").arg(paper.name()));
}

void HistoryList::refresh() {
    // Read before the model reloads, since that can move the view. If the list has become shorter,
    // setValue() limits the old position to the new range.
    const int scroll = verticalScrollBar()->value();
    model_->refresh();
    verticalScrollBar()->setValue(scroll);
}

void HistoryList::mouseReleaseEvent(QMouseEvent* event) {
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The index is invalid when the click lands below the last line, and then no signal is sent.
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        emit lineClicked(index.row(), event->globalPosition().toPoint());
}

} // namespace wallet
