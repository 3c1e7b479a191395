#include "wallet/ui/wallet_cards.h"

#include "wallet/ui/wallet_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

namespace wallet::ui {
namespace {

QFont scaled(const QFont& base, double factor, QFont::Weight weight = QFont::Normal) {
    QFont f = base;
    f.setPointSizeF(base.pointSizeF() * factor);
    f.setWeight(weight);
    return f;
}

Qt::Alignment startAlign(const QWidget* w) {
    return w->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

// Money reads left to right in both languages, also when the symbol is Arabic ("381.25 د.أ").
void drawMoney(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text) {
    QTextOption option(align | Qt::AlignVCenter);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(box, text, option);
}

} // namespace

void ClickableCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(event->globalPosition().toPoint());
}

void ClickableCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        emit clicked(mapToGlobal(rect().center()));
    else
        QWidget::keyPressEvent(event);
}

void ClickableCard::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ClickableCard::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ClickableCard::paintCardBackground(QPainter& p, const QColor& fill, const QColor& border) const {
    p.setRenderHint(QPainter::Antialiasing);
    QColor shadow(0, 0, 0, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 3, -1, 0), 12, 12);
    p.setBrush(hovered_ ? fill.lighter(104) : fill);
    p.setPen(QPen(hasFocus() ? QColor(0x5D, 0x40, 0x37) : border, hasFocus() ? 2 : 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -2, -3), 12, 12);
}

AccountCard::AccountCard(QString name, QString code, QString balance, QString currencyName, const QColor& ink,
                         QWidget* parent)
    : ClickableCard(parent), name_(std::move(name)), code_(std::move(code)), balance_(std::move(balance)),
      currencyName_(std::move(currencyName)), ink_(ink) {
    setObjectName(QStringLiteral("accountCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setToolTip(name_);
}

void AccountCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = ink_.lightness() > 128;
    paintCardBackground(p, dark ? QColor(0x3A, 0x34, 0x2E) : QColor(0xFF, 0xFD, 0xF8),
                        dark ? QColor(0x5A, 0x50, 0x46) : QColor(0xD7, 0xCC, 0xC0));
    const QRect r = rect().adjusted(12, 8, -13, -10);
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    // Currency code badge at the end side of the first row.
    const QFont badgeFont = scaled(font(), 0.78, QFont::Bold);
    const int badgeW = QFontMetrics(badgeFont).horizontalAdvance(code_) + 12;
    const QRect badge(rtl ? r.left() : r.right() - badgeW, r.top() + 2, badgeW, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5D, 0x40, 0x37, dark ? 160 : 38));
    p.drawRoundedRect(badge, 9, 9);
    p.setFont(badgeFont);
    p.setPen(dark ? QColor(0xF3, 0xE9, 0xDC) : QColor(0x5D, 0x40, 0x37));
    p.drawText(badge, Qt::AlignCenter, code_);

    const QFont nameFont = scaled(font(), 1.0, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(ink_);
    QRect nameBox(r.left(), r.top(), r.width() - badgeW - 6, 22);
    if (rtl)
        nameBox.moveLeft(badge.right() + 6);
    p.drawText(nameBox, startAlign(this) | Qt::AlignVCenter,
               QFontMetrics(nameFont).elidedText(name_, Qt::ElideRight, nameBox.width()));

    const QFont balanceFont = scaled(font(), 1.45, QFont::Bold);
    p.setFont(balanceFont);
    drawMoney(p, QRect(r.left(), r.top() + 24, r.width(), 32), startAlign(this),
              QFontMetrics(balanceFont).elidedText(balance_, Qt::ElideRight, r.width()));

    QColor dim = ink_;
    dim.setAlpha(150);
    p.setPen(dim);
    const QFont small = scaled(font(), 0.82);
    p.setFont(small);
    p.drawText(QRect(r.left(), r.bottom() - 18, r.width(), 18), startAlign(this) | Qt::AlignVCenter,
               QFontMetrics(small).elidedText(currencyName_, Qt::ElideRight, r.width()));
}

SavingsCard::SavingsCard(QString title, QStringList lines, const QColor& ink, QWidget* parent)
    : ClickableCard(parent), title_(std::move(title)), lines_(std::move(lines)), ink_(ink) {
    setObjectName(QStringLiteral("savingsCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize SavingsCard::sizeHint() const {
    const QFontMetrics fm(scaled(font(), 0.95, QFont::DemiBold));
    int width = 150;
    for (const QString& line : lines_)
        width = qMax(width, fm.horizontalAdvance(line) + 30);
    // Lines beyond three go into a second column so the card keeps the row height.
    const int columns = lines_.size() > 3 ? 2 : 1;
    return {qMin(columns * width, 420), 96};
}

void SavingsCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = ink_.lightness() > 128;
    paintCardBackground(p, dark ? QColor(0x2F, 0x3B, 0x33) : QColor(0xEE, 0xF6, 0xEC),
                        dark ? QColor(0x4C, 0x6A, 0x55) : QColor(0xA5, 0xC9, 0xA9));
    const QRect r = rect().adjusted(12, 8, -13, -10);
    p.setPen(dark ? QColor(0xA5, 0xD6, 0xA7) : QColor(0x2E, 0x7D, 0x32));
    p.setFont(scaled(font(), 1.0, QFont::Bold));
    p.drawText(QRect(r.left(), r.top(), r.width(), 22), startAlign(this) | Qt::AlignVCenter, title_);

    const QFont lineFont = scaled(font(), 0.95, QFont::DemiBold);
    p.setFont(lineFont);
    p.setPen(ink_);
    const int columns = lines_.size() > 3 ? 2 : 1;
    const int perColumn = (int(lines_.size()) + columns - 1) / columns;
    const int colWidth = r.width() / columns;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < lines_.size(); ++i) {
        const int col = i / qMax(1, perColumn);
        const int row = i % qMax(1, perColumn);
        const int x = rtl ? r.right() - (col + 1) * colWidth + 1 : r.left() + col * colWidth;
        const QRect box(x, r.top() + 26 + row * 20, colWidth, 20);
        drawMoney(p, box, startAlign(this), QFontMetrics(lineFont).elidedText(lines_[i], Qt::ElideRight, colWidth - 4));
    }
}

AddAccountCard::AddAccountCard(QString title, QString subtitle, const QColor& ink, QWidget* parent)
    : ClickableCard(parent), title_(std::move(title)), subtitle_(std::move(subtitle)), ink_(ink) {
    setObjectName(QStringLiteral("addAccountCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void AddAccountCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor border = ink_;
    border.setAlpha(hovered_ || hasFocus() ? 150 : 90);
    QPen pen(border, 1.5, Qt::DashLine);
    p.setPen(pen);
    QColor fill = ink_;
    fill.setAlpha(hovered_ ? 16 : 6);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -2, -3), 12, 12);
    paintWalletIcon(p, WalletIcon::Plus, QRectF(width() / 2.0 - 13, 8, 26, 26), ink_);
    p.setPen(ink_);
    p.setFont(scaled(font(), 0.95, QFont::Bold));
    p.drawText(QRect(6, 38, width() - 12, 22), Qt::AlignCenter, title_);
    QColor dim = ink_;
    dim.setAlpha(150);
    p.setPen(dim);
    p.setFont(scaled(font(), 0.8));
    p.drawText(QRect(6, 60, width() - 12, 20), Qt::AlignCenter, subtitle_);
}

} // namespace wallet::ui
