/*
 * Draws and runs the window's caption bar, with its pills and theme switch. User actions leave as
 * signals and change none of the language, theme or maximized state here; that state comes back in
 * through the setters, which skip values already set. A theme change runs applyColors, which
 * redraws icons, palettes and style sheets and ends in applyTexts; a language change needs
 * applyTexts alone. The pills and the switch paint their own shapes and emit clicked for both
 * mouse and keyboard. Presses that reach the bar itself are turned into drag or maximize requests.
 */
#include "core/ui/header_bar.h"

#include "core/bilingual.h"
#include "core/ui/approved_notebook_logo.h"
#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/ui_metrics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// Runs in the constructor's initializer list, so it makes a bare button; the icon, style sheet and
// tooltip follow from applyColors and applyTexts.
QToolButton* windowButton(QWidget* parent, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setFixedSize(40, 34);
    b->setIconSize(QSize(18, 18));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

// The two labels are children that lie over the pill's painted background. A pill that is not
// clickable keeps the default focus policy, so the Tab key passes it by.
HeaderPill::HeaderPill(bool clickable, QWidget* parent)
    : QWidget(parent), icon_(new QLabel(this)), text_(new QLabel(this)), clickable_(clickable) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 5, 14, 5);
    layout->setSpacing(7);
    layout->addWidget(icon_);
    layout->addWidget(text_);
    text_->setFont(sizedFont(font(), 13, QFont::DemiBold));
    text_->setTextFormat(Qt::PlainText);
    setFixedHeight(32);
    if (clickable) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
}

void HeaderPill::setIcon(const QPixmap& icon) {
    icon_->setPixmap(icon);
}
void HeaderPill::setText(const QString& text) {
    text_->setText(text);
    // The pill is a plain widget, so a screen reader would not learn its text from the inner
    // label; the name must change with the text.
    setAccessibleName(text);
}
QString HeaderPill::text() const {
    return text_->text();
}

// The two colours take different ways: the ink goes into the label's palette, while the background
// is kept for paintEvent. Qt does not know about background_, hence the explicit update.
void HeaderPill::setColors(const QColor& background, const QColor& ink) {
    background_ = background;
    QPalette pal = text_->palette();
    pal.setColor(QPalette::WindowText, ink);
    text_->setPalette(pal);
    update();
}

void HeaderPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel is taken off each side so that the focus outline, centred on this path, is cut
    // less at the widget's edge. A radius of half the height makes the ends fully round.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    p.fillPath(path, background_);
    if (hasFocus()) {
        p.setPen(QPen(palette::amber, 1.5));
        p.drawPath(path);
    }
}

void HeaderPill::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets the user cancel a click by sliding off the pill.
    if (clickable_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void HeaderPill::keyPressEvent(QKeyEvent* event) {
    if (clickable_ &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space))
        emit clicked();
    else
        QWidget::keyPressEvent(event);
}

ThemeSwitch::ThemeSwitch(QWidget* parent) : QWidget(parent) {
    setFixedSize(52, 28);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// This is the one place where the switch changes sides. A click merely emits clicked, and the knob
// moves once the new theme comes back through HeaderBar::setTheme and applyColors.
void ThemeSwitch::setDark(bool dark) {
    dark_ = dark;
    update();
}

void ThemeSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(hasFocus() ? QPen(palette::paleAmber, 1.5) : Qt::NoPen);
    p.setBrush(dark_ ? palette::amber : palette::switchGrey);
    p.drawRoundedRect(track, 14, 14);
    const double d = 22;
    // The knob keeps a gap of 3 on its side and above and below: in the dark state x is 52 - 22 -
    // 3 = 27, so it ends at 49 of 52, and vertically 3 + 22 + 3 fills the height of 28.
    const QRectF knob(dark_ ? width() - d - 3 : 3, 3, d, d);
    p.setPen(Qt::NoPen);
    // The shadow is the same circle one pixel lower. It has to be drawn before the white knob,
    // which covers all but its lower rim.
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    paintLineIcon(p, dark_ ? LineIcon::Sun : LineIcon::Moon, knob.adjusted(4, 4, -4, -4),
                  dark_ ? palette::amberDark : palette::switchGrey);
}

void ThemeSwitch::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void ThemeSwitch::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
        emit clicked();
    else
        QWidget::keyPressEvent(event);
}

// Every child is created with the bar as parent, so Qt deletes them with it. The two slot layouts
// start without a parent and are taken over by row_ in addLayout. They stay empty until
// setAssistantChip and setSyncBadge fill them.
HeaderBar::HeaderBar(QWidget* parent)
    : QWidget(parent), row_(new QHBoxLayout(this)), menuButton_(new QToolButton(this)),
      logo_(new ApprovedNotebookLogo(34, this)), title_(new QLabel(this)), assistantSlot_(new QHBoxLayout),
      syncSlot_(new QHBoxLayout), languagePill_(new HeaderPill(true, this)), clockPill_(new HeaderPill(false, this)),
      themeSwitch_(new ThemeSwitch(this)), minimize_(windowButton(this, QStringLiteral("minimizeButton"))),
      maximize_(windowButton(this, QStringLiteral("maximizeButton"))),
      close_(windowButton(this, QStringLiteral("closeButton"))) {
    setObjectName(QStringLiteral("headerBar"));
    // The frame never mirrors: the caption reads left to right in both languages.
    setLayoutDirection(Qt::LeftToRight);
    setFixedHeight(barHeight);
    // The bottom margin of 1 keeps the children off the line that paintEvent draws there.
    row_->setContentsMargins(10, 0, 6, 1);
    row_->setSpacing(10);

    menuButton_->setObjectName(QStringLiteral("menuButton"));
    menuButton_->setAutoRaise(true);
    menuButton_->setFixedSize(40, 40);
    menuButton_->setIconSize(QSize(24, 24));
    menuButton_->setCursor(Qt::PointingHandCursor);
    title_->setFont([this] {
        QFont f = sizedFont(font(), 20, QFont::Bold);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.3);
        return f;
    }());
    languagePill_->setObjectName(QStringLiteral("languagePill"));
    clockPill_->setObjectName(QStringLiteral("clockPill"));
    themeSwitch_->setObjectName(QStringLiteral("themeSwitch"));

    row_->addWidget(menuButton_);
    row_->addWidget(logo_);
    row_->addWidget(title_);
    row_->addLayout(assistantSlot_);
    // The stretch takes up the spare width, which holds the items before it at the left and those
    // after it at the right.
    row_->addStretch(1);
    row_->addLayout(syncSlot_);
    row_->addWidget(languagePill_);
    row_->addWidget(clockPill_);
    row_->addWidget(themeSwitch_);
    row_->addSpacing(6);
    // A row of its own with no spacing lets the three buttons touch; directly in row_ they would
    // stand 10 apart.
    auto* windowButtons = new QHBoxLayout;
    windowButtons->setSpacing(0);
    windowButtons->addWidget(minimize_);
    windowButtons->addWidget(maximize_);
    windowButtons->addWidget(close_);
    row_->addLayout(windowButtons);

    connect(menuButton_, &QToolButton::clicked, this, &HeaderBar::menuRequested);
    connect(languagePill_, &HeaderPill::clicked, this, &HeaderBar::languageToggled);
    connect(themeSwitch_, &ThemeSwitch::clicked, this, &HeaderBar::themeToggled);
    connect(minimize_, &QToolButton::clicked, this, &HeaderBar::minimizeRequested);
    connect(maximize_, &QToolButton::clicked, this, &HeaderBar::maximizeToggled);
    connect(close_, &QToolButton::clicked, this, &HeaderBar::closeRequested);

    applyColors(); // and the texts, which name the theme
}

// Static, so it can run before a bar exists. Glyph, ink and size have to match what applyColors
// and maximizeIcon ask for: 16 for the pills, 24 for the menu and 18 for the window buttons. A
// change there belongs here too.
std::vector<pictures_ahead::Picture> HeaderBar::picturesAhead() {
    // As applyColors draws them for a new bar. The pills' labels need their pictures when the bar is built: those
    // come first, and are drawn in place if the thread has not drawn them by then. The buttons' icons take theirs
    // when first painted, so the bar never waits for them.
    const QColor ink = paperTheme(0).ink;
    std::vector<pictures_ahead::Picture> pictures;
    pictures.push_back(lineIconPictureAhead(LineIcon::Globe, ink, 16));
    pictures.push_back(lineIconPictureAhead(LineIcon::Clock, ink, 16));
    addLineIconIconAhead(pictures, LineIcon::Menu, ink, 24);
    addLineIconIconAhead(pictures, LineIcon::Minimize, ink, 18);
    addLineIconIconAhead(pictures, LineIcon::Maximize, ink, 18);
    addLineIconIconAhead(pictures, LineIcon::Close, ink, 18);
    return pictures;
}

void HeaderBar::setEnglish(bool english) {
    if (english == english_)
        return;
    english_ = english;
    applyTexts();
}

void HeaderBar::setTheme(int themeIndex) {
    if (themeIndex == theme_)
        return;
    theme_ = themeIndex;
    // applyColors also renews the texts, since the switch's tooltip depends on the theme. The
    // update after it is for the bar's own background, which paintEvent looks up from theme_.
    applyColors();
    update();
}

void HeaderBar::setClockText(const QString& text) {
    clockPill_->setText(text);
}

QString HeaderBar::clockText() const {
    return clockPill_->text();
}

// The bar does not watch the window: a click on the button just emits maximizeToggled, and the
// icon follows when the window's state is reported here.
void HeaderBar::setMaximized(bool maximized) {
    if (maximized == maximized_)
        return;
    maximized_ = maximized;
    // Only the button's icon and tooltip change: the rest of what applyColors sets (palettes, pills, style sheets)
    // stays as it is, and setting it again would only repolish the buttons and redraw the pills' pictures.
    maximize_->setIcon(maximizeIcon());
    applyTexts();
}

// Shared by setMaximized and applyColors, so a theme change on a maximized window keeps the
// Restore icon.
QIcon HeaderBar::maximizeIcon() const {
    return lineIconIcon(maximized_ ? LineIcon::Restore : LineIcon::Maximize, paperTheme(theme_).ink, 18);
}

// Replaces what the slot holds; null leaves it empty. Deleting a layout item does not delete its
// widget, so an earlier chip lives on as a child of the bar, and hiding or deleting it is up to
// its owner.
void HeaderBar::setAssistantChip(QWidget* chip) {
    while (QLayoutItem* item = assistantSlot_->takeAt(0))
        delete item;
    if (chip)
        assistantSlot_->addWidget(chip);
}

// Works as setAssistantChip does, with the same ownership: the layout items are deleted here, the
// badges are not.
void HeaderBar::setSyncBadge(QWidget* badge) {
    while (QLayoutItem* item = syncSlot_->takeAt(0))
        delete item;
    if (badge)
        syncSlot_->addWidget(badge);
}

// Sets all texts anew from english_, maximized_ and theme_, so a caller must store the new value
// before calling it.
void HeaderBar::applyTexts() {
    auto t = [this](const char* ar, const char* en) {
        return pick(english_, QString::fromUtf8(ar), QString::fromUtf8(en));
    };
    menuButton_->setToolTip(t("القائمة والإعدادات", "Menu & Settings"));
    title_->setText(t("فيلمورا AI", "Velmora AI"));
    // The pill names the language it switches to.
    languagePill_->setText(pick(english_, QStringLiteral("EN"), QStringLiteral("عربي")));
    // The bar's fixed left-to-right direction is inherited by its children. The clock pill gets
    // its own, so its icon and text swap places when the language reads from right to left.
    clockPill_->setLayoutDirection(textDirection(english_));
    minimize_->setToolTip(t("تصغير", "Minimize"));
    maximize_->setToolTip(maximized_ ? t("استعادة الحجم", "Restore") : t("تكبير", "Maximize"));
    close_->setToolTip(t("إغلاق (تبقى بجانب الساعة)", "Close (stays next to the clock)"));
    themeSwitch_->setToolTip(theme_ == 2 ? t("الوضع الفاتح", "Light paper") : t("الوضع الليلي", "Dark mode"));
}

void HeaderBar::applyColors() {
    const PaperTheme theme = paperTheme(theme_);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, theme.ink);
    pal.setColor(QPalette::ButtonText, theme.ink);
    setPalette(pal);
    title_->setPalette(pal);
    menuButton_->setIcon(lineIconIcon(LineIcon::Menu, theme.ink, 24));
    // Translucent, so the header's colour shows through the pill: an alpha of 22 out of 255 is
    // about 9 percent white.
    const QColor pillBg = theme.dark ? QColor(255, 255, 255, 22) : palette::withAlpha(palette::brown, 20);
    languagePill_->setColors(pillBg, theme.ink);
    languagePill_->setIcon(lineIconPixmap(LineIcon::Globe, theme.ink, 16));
    clockPill_->setColors(pillBg, theme.ink);
    clockPill_->setIcon(lineIconPixmap(LineIcon::Clock, theme.ink, 16));
    themeSwitch_->setDark(theme.dark);
    minimize_->setIcon(lineIconIcon(LineIcon::Minimize, theme.ink, 18));
    maximize_->setIcon(maximizeIcon());
    // The dangerous button: red on hover, like a window's close button.
    close_->setIcon(lineIconIcon(LineIcon::Close, theme.ink, 18));
    const QString hover = QStringLiteral("QToolButton { border: none; border-radius: 6px; }"
                                         "QToolButton:hover { background: %1; }");
    minimize_->setStyleSheet(hover.arg(theme.dark ? "rgba(255,255,255,0.10)" : "rgba(93,64,55,0.12)"));
    // Copies the sheet just set on the minimize button, so it has to come after that line.
    maximize_->setStyleSheet(minimize_->styleSheet());
    // A radius of 20 is half the button's fixed size of 40, which makes the hover background a
    // circle.
    menuButton_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; }"
                                              "QToolButton:hover { background: %1; }")
                                   .arg(theme.dark ? "rgba(255,255,255,0.10)" : "rgba(93,64,55,0.12)"));
    close_->setStyleSheet(paletteSheet(QStringLiteral("QToolButton { border: none; border-radius: 6px; }"
                                                      "QToolButton:hover { background: @danger; }")));
    applyTexts();
}

// The theme is looked up at each paint, so no colours are stored that could fall behind theme_.
// The fill comes first, as it would cover the line at the bottom.
void HeaderBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const PaperTheme theme = paperTheme(theme_);
    p.fillRect(rect(), theme.header);
    // A thin brown line along the bottom.
    p.fillRect(QRect(0, height() - 1, width(), 1), palette::withAlpha(palette::brown400, theme.dark ? 120 : 110));
}

void HeaderBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        pressPos_ = event->position().toPoint();
    }
}

void HeaderBar::mouseMoveEvent(QMouseEvent* event) {
    // The distance is horizontal plus vertical: 2 right and 1 down make 3 and still count as a
    // click, 2 and 2 make 4 and start a drag. Clearing pressed_ first keeps further moves of the
    // same press from asking again.
    if (pressed_ && (event->position().toPoint() - pressPos_).manhattanLength() > 3) {
        pressed_ = false;
        emit dragRequested();
    }
}

void HeaderBar::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so that press
// does not set pressed_ and prepares no drag.
void HeaderBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit maximizeToggled();
}
