/*
 * Paints the account, savings and add-account cards by hand and turns a left click or an
 * activating key into a clicked signal carrying a global position. The base class owns the input
 * handling and the hover flag, which the paint methods read together with the keyboard focus. The
 * cards keep finished strings and an ink colour from their constructors, and take the dark or
 * light palette from how bright that ink is. Each paint method lays out its rows from fixed
 * offsets inside the card and picks the start side from the layout direction.
 */
#include "wallet/ui/wallet_cards.h"

#include "core/ui/palette.h"
#include "wallet/ui/wallet_icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextOption>

namespace wallet::ui {
namespace {

// Works on the point size, so the base font must be sized in points; pointSizeF() gives -1 for a
// font sized in pixels. The factor applies to the widget's own font, so the cards follow a change
// of it.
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
    // With a left-to-right text direction Qt does not mirror the alignment, so a right alignment
    // from startAlign() still means the right edge.
    QTextOption option(align | Qt::AlignVCenter);
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(box, text, option);
}

} // namespace

void ClickableCard::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the card and released outside it does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(event->globalPosition().toPoint());
}

// There is no pointer position for a key, so the centre of the card stands in for it. Other keys
// go to the base class, which leaves them for the parent widget.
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

// Paints the shadow first and the body over it. On a 190 by 96 card the shadow spans (2,3) to
// (189,96) and the body (1,1) to (188,93), so a one-pixel strip shows at the right and three
// pixels at the bottom. Callers paint their text after this, or the body would cover it.
void ClickableCard::paintCardBackground(QPainter& p, const QColor& fill, const QColor& border) const {
    p.setRenderHint(QPainter::Antialiasing);
    QColor shadow(0, 0, 0, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRoundedRect(QRectF(rect()).adjusted(2, 3, -1, 0), 12, 12);
    p.setBrush(hovered_ ? fill.lighter(104) : fill);
    // Focus replaces the border with a wider brown one, which shows keyboard users where they are.
    p.setPen(QPen(hasFocus() ? palette::brown : border, hasFocus() ? 2 : 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -2, -3), 12, 12);
}

AccountCard::AccountCard(QString name, QString code, QString balance, QString currencyName, const QColor& ink,
                         QWidget* parent)
    : ClickableCard(parent), name_(std::move(name)), code_(std::move(code)), balance_(std::move(balance)),
      currencyName_(std::move(currencyName)), ink_(ink) {
    setObjectName(QStringLiteral("accountCard"));
    setCursor(Qt::PointingHandCursor);
    // Focus comes by Tab and not by a click, so the focus border does not appear after using the
    // mouse.
    setFocusPolicy(Qt::TabFocus);
    // The painted name may be elided; the tooltip gives it in full.
    setToolTip(name_);
}

void AccountCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Light ink is used on dark paper, so the ink's lightness tells which set of colours fits.
    const bool dark = ink_.lightness() > 128;
    paintCardBackground(p, dark ? palette::darkCard : palette::cardPaper,
                        dark ? palette::darkCardBorder : palette::menuBorder);
    // On a 190 by 96 card this leaves x 12 to 176 and y 8 to 85. The name then takes y 8 to 29,
    // the balance 32 to 63 and the currency name 67 to 84, so the rows do not overlap.
    const QRect r = rect().adjusted(12, 8, -13, -10);
    const bool rtl = layoutDirection() == Qt::RightToLeft;

    // Currency code badge at the end side of the first row.
    const QFont badgeFont = scaled(font(), 0.78, QFont::Bold);
    // Measured in the badge's own font, with 6 pixels of room at either end of the code.
    const int badgeW = QFontMetrics(badgeFont).horizontalAdvance(code_) + 12;
    const QRect badge(rtl ? r.left() : r.right() - badgeW, r.top() + 2, badgeW, 18);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::withAlpha(palette::brown, dark ? 160 : 38));
    p.drawRoundedRect(badge, 9, 9);
    p.setFont(badgeFont);
    p.setPen(dark ? palette::cardHover : palette::brown);
    p.drawText(badge, Qt::AlignCenter, code_);

    const QFont nameFont = scaled(font(), 1.0, QFont::Bold);
    p.setFont(nameFont);
    p.setPen(ink_);
    // The name gets what the badge leaves. With 165 pixels inside and a 40-pixel badge it has 119,
    // and a longer name is elided. In a right-to-left layout the badge sits at the left, so the
    // box moves past it.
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

int SavingsCard::columnCount() const {
    // Lines beyond three go into a second column so the card stays low.
    return lines_.size() > 3 ? 2 : 1;
}

int SavingsCard::rowCount() const {
    // Division rounded up: 5 lines in 2 columns give (5 + 1) / 2 = 3 rows, and no lines give 0.
    return int((lines_.size() + columnCount() - 1) / columnCount());
}

// Measures with the same font paintEvent() uses for the lines, or the widths would not match. The
// widest line plus 30 sets the column width, at least 150, and the total stops at 420, beyond
// which long lines are elided. Three rows need 34 + 60 + 14 = 108 pixels; one or two rows stay at
// the minimum of 96.
QSize SavingsCard::sizeHint() const {
    const QFontMetrics fm(scaled(font(), 0.95, QFont::DemiBold));
    int width = 150;
    for (const QString& line : lines_)
        width = qMax(width, fm.horizontalAdvance(line) + 30);
    // Every line is shown: the card grows by a line's height for each row beyond the third.
    return {qMin(columnCount() * width, 420), qMax(96, linesTop + rowCount() * lineHeight + 14)};
}

void SavingsCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool dark = ink_.lightness() > 128;
    paintCardBackground(p, dark ? palette::darkSage : palette::sagePaper,
                        dark ? palette::darkSageBorder : palette::sageBorder);
    const QRect r = rect().adjusted(12, 8, -13, -10);
    p.setPen(dark ? palette::green200 : palette::success);
    p.setFont(scaled(font(), 1.0, QFont::Bold));
    p.drawText(QRect(r.left(), r.top(), r.width(), 22), startAlign(this) | Qt::AlignVCenter, title_);

    const QFont lineFont = scaled(font(), 0.95, QFont::DemiBold);
    p.setFont(lineFont);
    p.setPen(ink_);
    const int columns = columnCount();
    const int perColumn = rowCount();
    const int colWidth = r.width() / columns;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < lines_.size(); ++i) {
        // Lines fill a column from top to bottom before the next one starts: of 5 lines with 3 to
        // a column, index 3 lands in column 1, row 0.
        const int col = i / qMax(1, perColumn);
        const int row = i % qMax(1, perColumn);
        // In a right-to-left layout the first column is the rightmost. QRect::right() is the last
        // pixel inside the box, hence the added 1.
        const int x = rtl ? r.right() - (col + 1) * colWidth + 1 : r.left() + col * colWidth;
        const QRect box(x, linesTop + row * lineHeight, colWidth, lineHeight);
        // The 4 pixels held back keep a full line from touching the next column.
        drawMoney(p, box, startAlign(this), QFontMetrics(lineFont).elidedText(lines_[i], Qt::ElideRight, colWidth - 4));
    }
}

AddAccountCard::AddAccountCard(QString title, QString subtitle, const QColor& ink, QWidget* parent)
    : ClickableCard(parent), title_(std::move(title)), subtitle_(std::move(subtitle)), ink_(ink) {
    setObjectName(QStringLiteral("addAccountCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// Does not use paintCardBackground(): a dashed outline and a faint tint of the ink let the page
// show through, which sets this card apart from the filled ones. Hover strengthens both outline
// and tint, focus the outline alone.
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
    // Half of the 26-pixel icon is taken off the middle, so it stays centred at any card width.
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
