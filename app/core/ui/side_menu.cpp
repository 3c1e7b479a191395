/*
 * Lays a veil over a host screen and slides a panel of choosable rows across it. Language and
 * account changes mark the rows stale; a visible menu makes them again at once, a hidden one at
 * the next open() or entryTitles(). A click, Enter or Space on a row runs its callback into
 * choose(), which starts closing, except for Quit, and emits entryChosen. The open_ flag turns
 * false as soon as closing begins, while an animated close keeps the widget visible until the
 * slide ends. Veil and shadow are painted from the panel's current position, so one animation
 * drives all three.
 */
#include "core/ui/side_menu.h"

#include "core/bilingual.h"
#include "core/ui/approved_notebook_logo.h"
#include "core/ui/layout_tools.h"
#include "core/ui/line_icons.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int kLogoSize = 38; // on the account header's round badge

// One row of the menu: a brown icon at its start, a title and an optional small line.
class MenuRow final : public QWidget {
public:
    MenuRow(LineIcon icon, const QString& title, const QString& subtitle, bool strong, bool english,
            std::function<void()> onClick, QWidget* parent)
        : QWidget(parent), onClick_(std::move(onClick)) {
        setObjectName(QStringLiteral("sideMenuEntry"));
        // The accessible name is also where the title is stored: title() reads it back for
        // entryTitles().
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint the row when the pointer enters or leaves, which the highlight in
        // paintEvent depends on.
        setAttribute(Qt::WA_Hover);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(20, 10, 20, 10);
        row->setSpacing(16);
        auto* iconLabel = new QLabel(this);
        iconLabel->setPixmap(lineIconPixmap(icon, palette::brown, 22));
        iconLabel->setAlignment(Qt::AlignTop);
        row->addWidget(iconLabel, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("entryTitle"));
        titleLabel->setFont(sizedFont(font(), 15, strong ? QFont::Bold : QFont::DemiBold));
        titleLabel->setStyleSheet(strong ? paletteSheet(QStringLiteral("color: @brown;"))
                                         : paletteSheet(QStringLiteral("color: @paperInk;")));
        // Aligned to the reading start of the menu even when the text is in the other language.
        const Qt::Alignment start = Qt::AlignAbsolute | (english ? Qt::AlignLeft : Qt::AlignRight);
        // AlignAbsolute stops Qt from swapping left and right in a right-to-left layout, so Arabic
        // titles really sit at the right.
        titleLabel->setAlignment(start | Qt::AlignVCenter);
        texts->addWidget(titleLabel);
        if (!subtitle.isEmpty()) {
            auto* sub = new QLabel(subtitle, this);
            sub->setWordWrap(true);
            sub->setFont(sizedFont(font(), 12));
            sub->setStyleSheet(paletteSheet(QStringLiteral("color: @fadedInk;")));
            sub->setAlignment(start | Qt::AlignVCenter);
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
    }

    QString title() const { return accessibleName(); }
    void click() {
        // Calling an empty std::function would throw, so a row without a callback does nothing.
        if (onClick_)
            onClick_();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!underMouse() && !hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // Focus wins over hover: a focused row gets alpha 30 whether or not the pointer is on it,
        // a merely hovered one 18.
        p.setBrush(palette::withAlpha(palette::brown, hasFocus() ? 30 : 18));
        p.drawRoundedRect(QRectF(rect()).adjusted(8, 1, -8, -1), 10, 10);
    }
    // Acts on release, so dragging off the row before letting go cancels the choice. Qt sends the
    // release to the row that was pressed, wherever the pointer is, hence the test against rect().
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            click();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            click();
        else
            QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> onClick_;
};

QWidget* divider(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(paletteSheet(QStringLiteral("background: @menuDivider; margin: 0 16px;")));
    return line;
}

} // namespace

// Members are initialised in the header's declaration order, and the layout and the animation both
// use panel_, so panel_ must stay declared before them.
SideMenu::SideMenu(QWidget* screen)
    : QWidget(screen), panel_(new QWidget(this)), panelLayout_(new QVBoxLayout(panel_)),
      slide_(new QPropertyAnimation(panel_, "pos", this)) {
    setObjectName(QStringLiteral("sideMenu"));
    panel_->setObjectName(QStringLiteral("sideMenuPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    panel_->setStyleSheet(paletteSheet(QStringLiteral("#sideMenuPanel { background: @cream; }")));
    panel_->setFixedWidth(panelWidth);
    panelLayout_->setContentsMargins(0, 0, 0, 12);
    panelLayout_->setSpacing(2);
    slide_->setDuration(slideMs);
    slide_->setEasingCurve(QEasingCurve::OutCubic);
    // The veil's strength and the shadow's place depend on the panel's x, so each step of the
    // slide repaints the whole menu, not just the area the panel moved over.
    connect(slide_, &QPropertyAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    // Runs at the end of a slide in either direction, and open_ tells them apart. Stopping a slide
    // midway does not emit finished, so close(false) has to hide the menu itself.
    connect(slide_, &QPropertyAnimation::finished, this, [this] {
        if (!open_)
            hide();
    });
    screen->installEventFilter(this);
    hide();
    ApprovedNotebookLogo::willShow(kLogoSize); // drawn with the header's logo, though the rows are made later
    rebuild();
}

void SideMenu::setEnglish(bool english) {
    if (english == english_)
        return;
    english_ = english;
    rebuild();
}

// Unlike setEnglish, this does not compare with the old value: even the same account marks the
// rows stale.
void SideMenu::setAccount(std::optional<Account> account) {
    account_ = std::move(account);
    rebuild();
}

void SideMenu::rebuild() {
    setLayoutDirection(textDirection(english_));
    // The rows are made when the menu opens: a closed menu shows nothing, so its rows wait for the next opening
    // (the first frame never shows them). An open menu makes them again at once.
    rowsStale_ = true;
    // Also true while the panel slides out, so a change made in response to entryChosen can still
    // remake the rows on their way off.
    if (isVisible())
        makeRows();
}

void SideMenu::makeRows() {
    if (!rowsStale_)
        return;
    rowsStale_ = false;
    clearLayout(panelLayout_);
    auto t = [this](const char* ar, const char* en) {
        return pick(english_, QString::fromUtf8(ar), QString::fromUtf8(en));
    };
    // The callback copies entry because it runs long after makeRows has returned.
    auto add = [this](LineIcon icon, const QString& title, Entry entry, const QString& sub = {}, bool strong = false) {
        panelLayout_->addWidget(new MenuRow(
            icon, title, sub, strong, english_, [this, entry] { choose(entry); }, panel_));
    };

    // Account header on dark brown: logo on a round cream badge, the name and a second line.
    auto* header = new QWidget(panel_);
    header->setObjectName(QStringLiteral("sideMenuHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(paletteSheet(QStringLiteral("#sideMenuHeader { background: @darkBrown; }")));
    auto* hl = new QVBoxLayout(header);
    hl->setContentsMargins(20, 28, 20, 18);
    hl->setSpacing(6);
    auto* badge = new QWidget(header);
    badge->setFixedSize(54, 54);
    badge->setAttribute(Qt::WA_StyledBackground);
    // A radius of 27, half of 54, makes the badge a circle. The logo's offset of 8 is (54 - 38) /
    // 2, so it must change along with either size.
    badge->setStyleSheet(paletteSheet(QStringLiteral("background: @cream; border-radius: 27px;")));
    auto* logo = new ApprovedNotebookLogo(kLogoSize, badge);
    logo->move(8, 8);
    hl->addWidget(badge);
    auto* name = new QLabel(header);
    name->setObjectName(QStringLiteral("accountName"));
    name->setFont(sizedFont(font(), 15, QFont::Bold));
    name->setStyleSheet(QStringLiteral("color: white;"));
    auto* second = new QLabel(header);
    second->setObjectName(QStringLiteral("accountLine"));
    second->setFont(sizedFont(font(), 12.5));
    second->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.78);"));
    second->setLayoutDirection(Qt::LeftToRight); // always left to right, like a user name
    second->setAlignment(Qt::AlignAbsolute | Qt::AlignLeft | Qt::AlignVCenter); // even when the text is Arabic
    if (account_) {
        name->setText(account_->displayName);
        second->setText(QStringLiteral("@") + account_->username + QStringLiteral("  •  ") +
                        t("مفكرتك متزامنة", "Synced"));
    } else {
        name->setText(t("بدون حساب", "No account"));
        second->setText(t("البيانات على هذا الجهاز فقط", "Data on this device only"));
    }
    second->setText(QChar(0x202A) + second->text() + QChar(0x202C)); // left-to-right embedding
    hl->addWidget(name);
    hl->addWidget(second);
    panelLayout_->addWidget(header);
    panelLayout_->addSpacing(8);

    add(LineIcon::Book, t("المفكرة (المهام والمواعيد)", "Planner (Tasks & Schedule)"), Entry::Planner);
    add(LineIcon::Wallet, t("المحفظة والحسابات", "Wallet & Accounts"), Entry::Wallet);
    panelLayout_->addWidget(divider(panel_));
    // The label is written in the language it leads to, so the two texts stand in the opposite
    // order to those given to t.
    add(LineIcon::Translate, pick(english_, QStringLiteral("Switch to English"), QStringLiteral("التبديل إلى العربية")),
        Entry::Language);
    add(LineIcon::Settings, t("الإعدادات والذكاء الاصطناعي", "Settings & AI"), Entry::Settings);
    // Takes up the spare height, which pushes the account rows and Quit to the bottom of the
    // panel.
    panelLayout_->addStretch(1);
    panelLayout_->addWidget(divider(panel_));
    if (account_) {
        add(LineIcon::Person, t("حسابي", "My account"), Entry::MyAccount,
            t("الاسم الظاهر وإظهار اسم المستخدم", "Display name and username visibility"));
        add(LineIcon::Trash, t("سلة المحذوفات", "Trash"), Entry::Trash);
        add(LineIcon::Logout, t("تسجيل الخروج", "Sign out"), Entry::SignOut);
    } else {
        add(LineIcon::PersonAdd, t("إنشاء حساب", "Create an account"), Entry::SignUp,
            t("افتح مفكرتك من أي جهاز", "Open your velmora from any device"));
        add(LineIcon::Login, t("تسجيل الدخول", "Sign in"), Entry::SignIn);
    }
    panelLayout_->addWidget(divider(panel_));
    add(LineIcon::Power, t("إغلاق البرنامج نهائياً", "Quit completely"), Entry::Quit,
        t("زر الإغلاق في الأعلى يخفي المفكرة بجانب الساعة فقط", "The X only hides it next to the clock"), true);
}

QStringList SideMenu::entryTitles() const {
    const_cast<SideMenu*>(this)->makeRows(); // the entries as the menu would show them now
    QStringList titles;
    // The layout also holds the header, dividers and spacers. The cast gives null for those
    // widgets, and a spacer has no widget at all, so just the rows are listed.
    for (int i = 0; i < panelLayout_->count(); ++i)
        if (auto* row = dynamic_cast<MenuRow*>(panelLayout_->itemAt(i)->widget()))
            titles << row->title();
    return titles;
}

void SideMenu::choose(Entry entry) {
    if (entry != Entry::Quit)
        close();
    emit entryChosen(entry);
}

void SideMenu::fitToScreen() {
    setGeometry(parentWidget()->rect());
    // The panel's x is left alone, so a resize during a slide does not disturb the animation.
    panel_->setFixedHeight(height());
}

// Rows and size are settled before show(), so the first paint is already right. Calling this on an
// open menu plays the slide again from the edge.
void SideMenu::open() {
    makeRows();
    fitToScreen();
    open_ = true;
    show();
    raise();
    slide_->stop();
    slide_->setStartValue(QPoint(-panelWidth, 0));
    slide_->setEndValue(QPoint(0, 0));
    panel_->move(-panelWidth, 0);
    slide_->start();
    // Brings the keyboard focus into the menu; without it Escape would go to whatever had the
    // focus before.
    panel_->setFocus();
    update();
}

void SideMenu::close(bool animate) {
    if (!open_)
        return;
    open_ = false;
    slide_->stop();
    if (!animate) {
        hide();
        return;
    }
    // Starting from the present position avoids a jump when the menu is closed while still sliding
    // in.
    slide_->setStartValue(panel_->pos());
    slide_->setEndValue(QPoint(-panelWidth, 0));
    slide_->start();
    update();
}

void SideMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The veil fades with the panel's travel.
    const double shown = 1.0 + panel_->x() / double(panelWidth);
    p.fillRect(rect(), palette::withAlpha(palette::veil, int(110 * std::clamp(shown, 0.0, 1.0))));
    // A soft shadow along the panel's edge.
    const int edge = panel_->geometry().right() + 1;
    QLinearGradient shadow(edge, 0, edge + 14, 0);
    shadow.setColorAt(0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(edge, 0, 14, height()), shadow);
}

// Presses ignored by the panel's children arrive here too, mapped to this widget, so the position
// decides whether the veil was hit.
void SideMenu::mousePressEvent(QMouseEvent* event) {
    if (!panel_->geometry().contains(event->position().toPoint()))
        close();
}

void SideMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

bool SideMenu::eventFilter(QObject* watched, QEvent* event) {
    // A hidden menu needs no fitting, as open() does it. The event is passed on, so the screen
    // still handles its own resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        fitToScreen();
    return QWidget::eventFilter(watched, event);
}
