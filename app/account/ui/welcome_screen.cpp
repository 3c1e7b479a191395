/*
 * Builds the screen where the user signs up, signs in or goes on as a guest, and passes the
 * outcome on to the notebook. The constructor makes the title strip and the scrolled card once;
 * rebuild() makes the two panes inside the card from en_ and view_, and runs again whenever one of
 * them is set. A choice either changes view_, which puts the account form in the right pane, or
 * ends in done(), where the form's result arrives too. The strip's buttons and the mouse handlers
 * emit signals and leave the window itself alone. Pointers to anything inside the panes hold until
 * the next rebuild().
 */
#include "account/ui/welcome_screen.h"

#include "account/ui/account_controls.h"
#include "account/ui/account_form.h"
#include "account/ui/account_icons.h"
#include "account/ui/account_navigation.h"
#include "core/app_storage.h"
#include "core/bilingual.h"
#include "core/ui/approved_notebook_logo.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/line_icons.h"
#include "core/ui/palette.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "sync/velmora_sync.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace account::ui {

namespace {

// Shared by the card and the brand panel lying on its left edge, so that their rounded corners
// coincide.
constexpr int kCardRadius = 22;

// A window button of the title strip: 46 by 40 with an 18-pixel icon; close hovers red, the others light brown.
QToolButton* windowButton(LineIcon icon, bool danger, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setFixedSize(46, 40);
    b->setIconSize(QSize(18, 18));
    b->setIcon(lineIconIcon(icon, palette::brown, 18));
    b->setCursor(Qt::PointingHandCursor);
    // The colour is written with its alpha (HexArgb); the plain name() would drop it and give the
    // hover a solid brown instead of 77 of 255, about 30 percent.
    b->setStyleSheet(
        QStringLiteral("QToolButton { border: none; }"
                       "QToolButton:hover { background: %1; }")
            .arg((danger ? palette::danger : palette::withAlpha(palette::brown400, 77)).name(QColor::HexArgb)));
    return b;
}

// A wrapped text of the content pane. Arabic lines that fill the width are drawn a few pixels wider than they
// were measured (their first glyph past the label's edge), so the text keeps a small margin on both sides.
QLabel* introText(const QString& text, QWidget* parent, const QColor& ink = palette::bodyInk) {
    QLabel* label = inkedText(text, ink, parent);
    label->setContentsMargins(6, 0, 6, 0);
    return label;
}

// A choice button: 46 high, as wide as the pane, dark brown or outlined in brown.
QPushButton* bigButton(const QPixmap& icon, const QString& label, bool filled, QWidget* parent) {
    // The cast gives both arms of the conditional the same pointer type.
    auto* b = filled ? static_cast<QPushButton*>(new MainButton(label, parent))
                     : outlinedButton(label, palette::brown, parent);
    b->setFont(sizedFont(b->font(), 15, QFont::Bold));
    if (!filled) // the kit's padding is for buttons that take their own height; this one is 46 high
        b->setStyleSheet(b->styleSheet() + QStringLiteral("QPushButton { padding: 0 16px; }"));
    b->setFixedHeight(46);
    b->setIcon(QIcon(icon));
    b->setIconSize(QSize(20, 20));
    return b;
}

// The brand panel in dark brown: its left corners rounded, its right side square where it meets the content pane.
class BrandSurface final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Rounds all four corners first, then covers the right half with a square-cornered rectangle
    // of the same colour. There is no pen, so no seam shows where the two overlap.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::darkBrown);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, kCardRadius, kCardRadius);
        // Moves just the left edge: in a panel 401 wide, r is 400 wide and the square part runs
        // from 200.5 to 400.5. Half the width has to be more than the radius, or the left corners
        // would be covered as well.
        p.drawRect(r.adjusted(r.width() / 2, 0, 0, 0));
    }
};

// The card: 880 wide and as high as its content needs at that width (at least 560). Qt would ask a fixed-width
// widget's height for the width of the stage around it, which is wider, so wrapped texts would get too few lines
// and the panes would be squeezed; the card asks its layout at its own width instead, whenever the layout changes.
class WelcomeCard final : public QWidget {
public:
    explicit WelcomeCard(QWidget* parent) : QWidget(parent) {
        setFixedWidth(VelmoraWelcomeScreen::kCardWidth);
        setMinimumHeight(VelmoraWelcomeScreen::kCardMinHeight);
    }
    // Its height is its minimum, kept by fitToContent, whatever width the stage would ask about.
    bool hasHeightForWidth() const override { return false; }
    // Follows the minimum height, so the stage's layout gives the card the height fitToContent()
    // worked out.
    QSize sizeHint() const override { return {VelmoraWelcomeScreen::kCardWidth, minimumHeight()}; }

protected:
    // A layout request arrives when something inside the card needs another size, for example
    // after rebuild() has put in new panes. The card gets its layout after its construction, hence
    // the test for one.
    bool event(QEvent* e) override {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::LayoutRequest && layout())
            fitToContent();
        return handled;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette::withAlpha(palette::brown400, 70), 1));
        p.setBrush(palette::cardPaper);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    }

private:
    void fitToContent() {
        // Wrapped labels make the layout's height depend on its width; it is then asked at the
        // card's own 880. Without such labels its size hint is enough.
        const int needed =
            layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width()) : layout()->totalSizeHint().height();
        // Content that needs 610 gives a card 610 high; content that needs 480 leaves it at 560.
        const int height = std::max(VelmoraWelcomeScreen::kCardMinHeight, needed);
        // A new minimum makes the stage lay itself out again, which is needed just when the height
        // has changed.
        if (minimumHeight() != height)
            setMinimumHeight(height);
    }
};

} // namespace

// Makes the parts that outlive a change of language or view. rebuild() comes last, because it
// needs the strip's buttons, card_ and cardRow_.
VelmoraWelcomeScreen::VelmoraWelcomeScreen(bool english, QWidget* parent) : QWidget(parent), en_(english) {
    setObjectName(QStringLiteral("welcomeScreen"));
    // Fixed for both languages, so the window buttons stay on the right; the two panes set their
    // own direction.
    setLayoutDirection(Qt::LeftToRight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, palette::paperShade);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Title strip: the free part drags the window, the buttons sit at its right end.
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("titleStrip"));
    strip->setFixedHeight(kStripHeight);
    // A plain widget passes mouse events it does not handle on to its parent, so a press on the
    // free part reaches the screen's mouse handlers. The buttons keep their own clicks.
    strip->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto* stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(0, 0, 0, 0);
    stripRow->setSpacing(0);
    stripRow->addStretch(1);
    minimize_ = windowButton(LineIcon::Minimize, false, strip);
    minimize_->setObjectName(QStringLiteral("minimizeButton"));
    maximize_ = windowButton(LineIcon::Maximize, false, strip);
    maximize_->setObjectName(QStringLiteral("maximizeButton"));
    close_ = windowButton(LineIcon::Close, true, strip);
    close_->setObjectName(QStringLiteral("closeButton"));
    stripRow->addWidget(minimize_);
    stripRow->addWidget(maximize_);
    stripRow->addWidget(close_);
    // The strip asks and does not act: even the close button asks for hiding to the tray, and
    // whoever listens moves the window.
    connect(minimize_, &QToolButton::clicked, this, &VelmoraWelcomeScreen::minimizeRequested);
    connect(maximize_, &QToolButton::clicked, this, &VelmoraWelcomeScreen::maximizeToggled);
    connect(close_, &QToolButton::clicked, this, &VelmoraWelcomeScreen::hideToTrayRequested);
    column->addWidget(strip);

    // The card in the middle of the rest of the window, scrolled when the window is smaller than the card.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("welcomeScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the stage grow to the size of the view; without it the stretches above and below the
    // card would have no room to share, and the card would not be centred.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    // Has no parent yet; setWidget below makes the scroll area its owner.
    auto* stage = new QWidget;
    stage->setAutoFillBackground(false);
    auto* stageGrid = new QVBoxLayout(stage);
    stageGrid->setContentsMargins(16, 8, 16, 24);
    card_ = new WelcomeCard(stage);
    card_->setObjectName(QStringLiteral("welcomeCard"));
    card_->setLayoutDirection(Qt::LeftToRight); // the brand panel stays on the left in both languages
    // Kept as a member, since rebuild() empties and refills it. Without margins the brand panel
    // reaches the card's edges.
    cardRow_ = new QHBoxLayout(card_);
    cardRow_->setContentsMargins(0, 0, 0, 0);
    cardRow_->setSpacing(0);
    stageGrid->addStretch(1);
    stageGrid->addWidget(card_, 0, Qt::AlignHCenter);
    stageGrid->addStretch(1);
    scroll->setWidget(stage);
    column->addWidget(scroll, 1);

    // The header gives these two no starting value, and rebuild() tests them before it deletes the
    // old panes.
    brand_ = nullptr;
    content_ = nullptr;
    rebuild();
}

// The literals are UTF-8, so the Arabic ones have to be decoded as such.
QString VelmoraWelcomeScreen::t(const char* ar, const char* en) const {
    return pick(en_, QString::fromUtf8(ar), QString::fromUtf8(en));
}

// Rebuilds even when the view is the one already shown, which gives an empty form again.
void VelmoraWelcomeScreen::setView(View view) {
    view_ = view;
    rebuild();
}

// The view stays: someone on the sign-up form gets the sign-up form in the other language, without
// what was typed. The new language lives in en_ alone until done() passes it on.
void VelmoraWelcomeScreen::toggleLanguage() {
    en_ = !en_;
    rebuild();
}

// To be called with the window's real state. A click on the button just emits maximizeToggled(),
// so icon and tooltip change here and not at the click.
void VelmoraWelcomeScreen::setMaximized(bool maximized) {
    if (maximized == maximized_)
        return;
    maximized_ = maximized;
    maximize_->setIcon(lineIconIcon(maximized_ ? LineIcon::Restore : LineIcon::Maximize, palette::brown, 18));
    applyStripTexts();
}

// The texts depend on both the language and the maximised state, so rebuild() and setMaximized()
// each call this.
void VelmoraWelcomeScreen::applyStripTexts() {
    minimize_->setToolTip(t("تصغير", "Minimize"));
    maximize_->setToolTip(maximized_ ? t("استعادة الحجم", "Restore") : t("تكبير", "Maximize"));
    close_->setToolTip(t("إغلاق (تبقى بجانب الساعة)", "Close (stays next to the clock)"));
}

// Makes both panes again for the current language and view. Taking the items out of the row
// deletes the layout items, not the panes, which are deleted separately.
void VelmoraWelcomeScreen::rebuild() {
    applyStripTexts();
    // Both panes are made again: a language switch or a change of view starts the form afresh.
    while (QLayoutItem* item = cardRow_->takeAt(0))
        delete item;
    // Deleted later, not at once: the call often comes from a click on a button inside these very
    // panes, and that button must still exist when its handler returns.
    if (brand_)
        brand_->deleteLater();
    if (content_)
        content_->deleteLater();
    // buildContent() sets the pointers of the view it builds and no others, so the rest must not
    // keep pointing into the old pane. With the form shown, the three choices stay null.
    form_ = nullptr;
    language_ = signupChoice_ = loginChoice_ = guestChoice_ = nullptr;
    buildBrand();
    buildContent();
    // The stretches share the card's 880 as 10 to 12, so 400 for the brand and 480 for the
    // content, as long as neither pane needs more.
    cardRow_->addWidget(brand_, 10);
    cardRow_->addWidget(content_, 12);
}

// The panel keeps its side of the card in both languages; the direction set here affects what is
// inside it.
void VelmoraWelcomeScreen::buildBrand() {
    brand_ = new BrandSurface(card_);
    brand_->setObjectName(QStringLiteral("brandPanel"));
    brand_->setLayoutDirection(textDirection(en_));
    auto* column = new QVBoxLayout(brand_);
    column->setContentsMargins(36, 40, 36, 40);
    column->setSpacing(18);
    column->addStretch(1);

    auto* tile = new QWidget(brand_);
    tile->setFixedSize(139, 139);
    tile->setAttribute(Qt::WA_StyledBackground);
    tile->setStyleSheet(paletteSheet(QStringLiteral("background: @cream; border-radius: 26px;")));
    auto* logo = new ApprovedNotebookLogo(115, tile);
    // Placed by hand, as the tile has no layout: 12 on each side of a logo of 115 makes the tile's
    // 139.
    logo->move(12, 12);
    column->addWidget(tile, 0, Qt::AlignHCenter);

    auto* title = new QLabel(t("فيلمورا AI", "Velmora AI"), brand_);
    title->setObjectName(QStringLiteral("brandTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setFont(sizedFont(font(), 30, QFont::Bold));
    title->setStyleSheet(paletteSheet(QStringLiteral("color: @cream;")));
    column->addWidget(title);

    auto* tagline = new QLabel(t("✨ خذ مواعيدك معك أينما كنت ✨", "✨ Take your schedule wherever you go ✨"), brand_);
    tagline->setObjectName(QStringLiteral("tagline"));
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    tagline->setFont(sizedFont(font(), 15, QFont::Bold));
    // One amber in three strengths: solid for the text, 36 of 255 for the fill and 90 of 255 for
    // the border.
    tagline->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 12px;"
                                          " padding: 8px 12px;")
                               .arg(palette::amber.name(), palette::withAlpha(palette::amber, 36).name(QColor::HexArgb),
                                    palette::withAlpha(palette::amber, 90).name(QColor::HexArgb)));
    column->addWidget(tagline);

    auto* description =
        new QLabel(t("مهامك ومواعيدك ومحفظتك في مكان واحد، ويمكنك ربطها بمساعدك الذكي.",
                     "Your tasks, appointments and wallet in one place — and you can link them to your own AI "
                     "assistant."),
                   brand_);
    description->setAlignment(Qt::AlignCenter);
    // A wrapping label makes the pane's height depend on its width, which is what fitToContent()
    // on the card allows for.
    description->setWordWrap(true);
    description->setFont(sizedFont(font(), 14.5));
    description->setStyleSheet(
        QStringLiteral("color: %1;").arg(palette::withAlpha(palette::cream, 217).name(QColor::HexArgb)));
    column->addWidget(description);
    column->addStretch(1);
}

// Both views begin with the language button. The form view returns early, so what follows it
// belongs to the choices.
void VelmoraWelcomeScreen::buildContent() {
    content_ = new QWidget(card_);
    content_->setObjectName(QStringLiteral("contentPane"));
    content_->setLayoutDirection(textDirection(en_));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(40, 24, 40, 32);
    column->setSpacing(14);

    // The language button at the end of the first line names the other language.
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    language_ = outlinedButton(en_ ? QStringLiteral("العربية") : QStringLiteral("English"), palette::brown, content_);
    language_->setMinimumHeight(34);
    language_->setObjectName(QStringLiteral("languageButton"));
    language_->setIcon(lineIconIcon(LineIcon::Globe, palette::brown, 16));
    language_->setFont(sizedFont(font(), 13.5, QFont::DemiBold));
    connect(language_, &QPushButton::clicked, this, &VelmoraWelcomeScreen::toggleLanguage);
    top->addWidget(language_);
    column->addLayout(top);

    if (view_ != View::Choices) {
        // The check for user data is handed over as a function, so it gives the state at the time
        // the form asks and not at the time the form is made.
        form_ = new AccountForm(
            en_, view_ == View::Signup, appSync, [] { return AppStorage::hasUserData(); }, content_);
        // Going back rebuilds the panes and so removes the form that called; deleteLater in
        // rebuild() lets that call finish first.
        form_->setBackAction([this] { setView(View::Choices); });
        connect(form_, &AccountForm::finished, this, &VelmoraWelcomeScreen::done);
        column->addWidget(form_);
        // Holds the form at the top of the pane, whereas the choices below have a stretch on both
        // sides and sit in the middle.
        column->addStretch(1);
        return;
    }

    column->addStretch(1);
    column->addWidget(titleLabel(t("أهلاً بك في فيلمورا AI", "Welcome to Velmora AI"), 23, content_));
    column->addWidget(introText(t("أنشئ حساباً لتفتح مفكرتك من أي جهاز، أو استخدمها على هذا الجهاز فقط بدون حساب.",
                                  "Create an account to open your velmora from any device, or use it on this device "
                                  "only."),
                                content_));
    column->addSpacing(8);
    signupChoice_ = bigButton(lineIconPixmap(LineIcon::PersonAdd, Qt::white, 20),
                              t("إنشاء حساب جديد", "Create an account"), true, content_);
    signupChoice_->setObjectName(QStringLiteral("signupChoice"));
    loginChoice_ =
        bigButton(lineIconPixmap(LineIcon::Login, Qt::white, 20), t("تسجيل الدخول", "Sign in"), true, content_);
    loginChoice_->setObjectName(QStringLiteral("loginChoice"));
    // Outlined, while the two account choices above are filled, so the guest choice stands back.
    guestChoice_ = bigButton(accountIconPixmap(AccountIcon::Laptop, palette::brown, 20),
                             t("الاستخدام بدون حساب", "Use without an account"), false, content_);
    guestChoice_->setObjectName(QStringLiteral("guestChoice"));
    connect(signupChoice_, &QPushButton::clicked, this, [this] { setView(View::Signup); });
    connect(loginChoice_, &QPushButton::clicked, this, [this] { setView(View::Login); });
    // Takes the same way out as the form's finished signal, with the outcome set here.
    connect(guestChoice_, &QPushButton::clicked, this, [this] { done(AuthOutcome::guest); });
    column->addWidget(signupChoice_);
    column->addWidget(loginChoice_);
    column->addWidget(guestChoice_);
    auto* note = introText(t("بدون حساب: بياناتك تبقى على هذا الجهاز فقط. يمكنك إنشاء حساب لاحقاً وتنتقل بياناتك معه.",
                             "Without an account your data stays on this device only. You can create an account "
                             "later and take it with you."),
                           content_, palette::fadedInk);
    note->setFont(sizedFont(font(), 12.5));
    column->addWidget(note);
    column->addStretch(1);
}

// The single way out of the screen. A guest choice is reported to the sync client before the
// notebook opens; without a client that step is left out and the notebook is opened all the same.
// The screen's language goes along.
void VelmoraWelcomeScreen::done(AuthOutcome outcome) {
    if (outcome == AuthOutcome::guest && appSync)
        appSync->chooseGuest();
    openNotebookAfterAuth(this, outcome, en_);
}

// Just remembers the press: a drag starts with movement, so a plain click does not move the
// window. A press at y 39 counts, one at 40 is below the strip.
void VelmoraWelcomeScreen::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < kStripHeight) {
        pressed_ = true;
        pressPos_ = event->position().toPoint();
    }
}

void VelmoraWelcomeScreen::mouseMoveEvent(QMouseEvent* event) {
    // The distance is the sum of both directions: 2 right and 2 down make 4 and start the drag, 3
    // to one side do not.
    if (pressed_ && (event->position().toPoint() - pressPos_).manhattanLength() > 3) {
        // Cleared before the signal, so one press asks for one drag however far the mouse goes on.
        pressed_ = false;
        emit dragRequested();
    }
}

void VelmoraWelcomeScreen::mouseReleaseEvent(QMouseEvent*) {
    pressed_ = false;
}

// Qt sends the second press of a double click here and not to mousePressEvent(), so pressed_ stays
// false and no drag follows the maximising.
void VelmoraWelcomeScreen::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < kStripHeight)
        emit maximizeToggled();
}

} // namespace account::ui
