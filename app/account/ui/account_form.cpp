/*
 * Runs sign-up and sign-in as one form whose view follows from its state: view() derives it from
 * askLocalData_, signup_ and enroll_, and render() rebuilds the layout when the result differs
 * from what was built. A click or Enter reaches onMain, which picks an action; run marks the form
 * busy, awaits perform and then shows the new state or the error. perform calls the sync engine
 * and either changes that state or emits finished. The form can be destroyed during a call, so a
 * QPointer is checked after an await before members are touched.
 */
#include "account/ui/account_form.h"

#include "account/ui/account_controls.h"
#include "core/bilingual.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/notice_bar.h"
#include "core/ui/palette.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "sync/auth_error_text.h"
#include "sync/velmora_sync.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace account::ui {

namespace {

constexpr int kQrSide = 150;

// Drops every character the username may not hold, typed or pasted.
class UsernameValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Answers Acceptable for every text once it is cleaned, because a line edit emits
    // returnPressed only for acceptable input and Enter has to work at any length. For a sign-up,
    // localAccountProblem judges length and dots later.
    State validate(QString& input, int& pos) const override {
        const QString kept = keepUsernameCharacters(input);
        if (kept.size() != input.size()) {
            // Worked out from the old input before it is replaced: the cursor moves back by the
            // characters dropped in front of it. With "ab-c" and the cursor at 3, left(3) keeps
            // "ab", so it goes to 2.
            pos = int(keepUsernameCharacters(input.left(pos)).size());
            input = kept;
        }
        return Acceptable;
    }
};

// A missing key or a value that is not a string gives an empty string instead of an exception.
QString textOf(const Json& map, const char* key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

} // namespace

// Creates the widgets that outlast a change of view, connects them once and lets render() lay out
// the first view. deviceHasData is stored, not called: the answer is wanted at the moment a
// sign-in succeeds.
AccountForm::AccountForm(bool english, bool signup, VelmoraSync* sync, std::function<bool()> deviceHasData,
                         QWidget* parent)
    : QWidget(parent), english_(english), signup_(signup), sync_(sync), deviceHasData_(std::move(deviceHasData)),
      column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("accountForm"));
    setLayoutDirection(textDirection(english));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);

    displayName_ = new AccountField(AccountIcon::Badge, t("اسمك الذي يراه الآخرون", "Your name others see"), this);
    displayName_->setObjectName(QStringLiteral("displayNameField"));
    limitToDisplayName(displayName_->edit());
    displayName_->setHelp(t("مثال: أبو ندوان — يمكنك تغييره لاحقاً", "e.g. Abu Nadwan — you can change it later"));

    username_ = new AccountField(AccountIcon::AtSign, t("اسم المستخدم", "Username"), this);
    username_->setObjectName(QStringLiteral("usernameField"));
    // Keeps dots and underscores where they were typed when the form itself runs right to left.
    username_->edit()->setLayoutDirection(Qt::LeftToRight);
    username_->edit()->setMaxLength(kUsernameMaxLength);
    username_->edit()->setValidator(new UsernameValidator(username_));
    username_->edit()->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhLatinOnly);

    code_ = new AccountField(AccountIcon::Pin, t("الرمز من التطبيق (6 أرقام)", "Code from the app (6 digits)"), this);
    code_->setObjectName(QStringLiteral("codeField"));
    code_->useCodeLook(22);

    main_ = new MainButton(QString(), this);
    errorLine_ = errorLine(this);
    links_ = new QWidget(this);
    auto* linkRow = new QHBoxLayout(links_);
    linkRow->setContentsMargins(0, 0, 0, 0);
    switch_ = plainButton(QString(), links_);
    switch_->setObjectName(QStringLiteral("switchLink"));
    back_ = plainButton(t("رجوع", "Back"), links_);
    back_->setObjectName(QStringLiteral("backButton"));
    back_->hide();
    linkRow->addWidget(switch_);
    linkRow->addStretch(1);
    linkRow->addWidget(back_);

    connect(main_, &QPushButton::clicked, this, &AccountForm::onMain);
    connect(switch_, &QPushButton::clicked, this, &AccountForm::flipMode);
    connect(back_, &QPushButton::clicked, this, [this] {
        if (backAction_ && !busy_)
            backAction_();
    });
    connect(username_->edit(), &QLineEdit::returnPressed, this, [this] { onReturn(username_); });
    connect(code_->edit(), &QLineEdit::returnPressed, this, [this] { onReturn(code_); });
    render();
}

QString AccountForm::t(const char* ar, const char* en) const {
    return pick(english_, QString::fromUtf8(ar), QString::fromUtf8(en));
}

void AccountForm::setBackAction(std::function<void()> back) {
    backAction_ = std::move(back);
    // The constructor rendered without an action and so left the back button hidden.
    render();
}

// The order of the tests matters: after a sign-in askLocalData_ wins over the sign-in view, and
// enroll_ counts only while signup_ is set. With signup_ true, an empty enroll_ means SignupStart,
// and a stored server answer means SignupCode.
AccountForm::View AccountForm::view() const {
    if (askLocalData_)
        return View::DeviceData;
    if (!signup_)
        return View::SignIn;
    return enroll_ ? View::SignupCode : View::SignupStart;
}

void AccountForm::render() {
    // Rebuilding only on a change of view keeps the focus and the setup key block in place when
    // just the busy state or the error changes.
    if (builtView_ != view())
        buildView();
    // Has to follow buildView, which may give the button a new text while it is still busy:
    // setText stores it and setBusy(false) then displays it.
    main_->setBusy(busy_);
    if (leave_)
        leave_->setEnabled(!busy_);
    errorLine_->setText(error_.value_or(QString()));
    errorLine_->setVisible(error_.has_value());
    switch_->setEnabled(!busy_);
    back_->setEnabled(!busy_);
    back_->setVisible(bool(backAction_));
    links_->setVisible(view() != View::DeviceData);
    // Whoever holds the form (a dialog, the welcome card) fits to the new content.
    updateGeometry();
}

void AccountForm::buildView() {
    const View shown = view();
    builtView_ = shown;
    // The fields and buttons live on; what belongs to one view only is made again.
    while (QLayoutItem* item = column_->takeAt(0))
        delete item;
    // Taking an item out of the layout leaves its widget visible, so the fields are hidden here
    // and each case shows the ones it needs. Their text survives, so a typed username carries over
    // between sign-up and sign-in.
    for (QWidget* w :
         {static_cast<QWidget*>(displayName_), static_cast<QWidget*>(username_), static_cast<QWidget*>(code_)})
        w->hide();
    if (viewBox_)
        viewBox_->deleteLater();
    // The old box lives on until the event loop deletes it, but the members that belong to one
    // view are cleared now, so that nothing reaches for a label or button of the view before.
    viewBox_ = nullptr;
    leave_ = nullptr;
    setupKey_ = nullptr;
    qr_ = nullptr;
    copy_ = nullptr;

    auto* head = new QWidget(this);
    // Set before the switch, because setupKeyBlock uses viewBox_ as its parent.
    viewBox_ = head;
    auto* headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(6);
    auto heading = [&](const char* ar, const char* en, const char* arNote = nullptr, const char* enNote = nullptr) {
        headColumn->addWidget(titleLabel(t(ar, en), 21, head));
        if (arNote)
            headColumn->addWidget(bodyText(t(arNote, enNote), head));
    };
    column_->addWidget(head);
    QWidget* focus = nullptr;

    switch (shown) {
    case View::DeviceData: {
        heading("على هذا الجهاز بيانات سابقة", "This device already has data",
                "استخدمت الفيلمورا على هذا الجهاز بدون حساب. ماذا تريد أن تفعل بهذه البيانات؟",
                "You used the velmora here without an account. What should happen to that data?");
        main_->setText(t("ادمجها مع حسابي", "Merge it into my account"));
        column_->addWidget(main_);
        leave_ = outlinedButton(t("اتركها (تُحفظ نسخة منها على الجهاز)", "Leave it (a copy stays on this device)"),
                                palette::brown, head);
        leave_->setMinimumHeight(MainButton::kHeight);
        leave_->setObjectName(QStringLiteral("leaveButton"));
        // Does not go through run: the sign-in is already done, and the click only reports the
        // choice. The main button does the same for merging, through onMain.
        connect(leave_, &QPushButton::clicked, this, [this] {
            if (!busy_)
                emit finished(AuthOutcome::loggedInLeave);
        });
        column_->addWidget(leave_);
        focus = main_;
        break;
    }
    case View::SignupStart:
        heading("إنشاء حساب جديد", "Create an account",
                "حسابك = اسم مستخدم + رمز من تطبيق Google Authenticator. لا بريد إلكتروني ولا كلمة سر.",
                "Your account = a username + a code from Google Authenticator. No email and no password.");
        username_->setHelp(t("حروف إنجليزية وأرقام و _ و . فقط (3 إلى 20). لا يمكن تغييره لاحقاً.",
                             "English letters, digits, _ and . only (3-20). It cannot be changed later."));
        column_->addWidget(displayName_);
        column_->addWidget(username_);
        displayName_->show();
        username_->show();
        main_->setText(t("متابعة", "Continue"));
        column_->addWidget(main_);
        focus = displayName_->edit();
        break;
    case View::SignIn:
        heading("تسجيل الدخول", "Sign in", "اكتب اسم المستخدم والرمز الحالي من تطبيق Google Authenticator.",
                "Type your username and the current code from Google Authenticator.");
        // The field is shared with sign-up, whose help about allowed characters would otherwise
        // stay.
        username_->setHelp(QString());
        column_->addWidget(username_);
        column_->addWidget(code_);
        username_->show();
        code_->show();
        main_->setText(t("دخول", "Sign in"));
        column_->addWidget(main_);
        focus = username_->edit();
        break;
    case View::SignupCode:
        heading("اربط تطبيق Google Authenticator", "Link Google Authenticator");
        headColumn->addWidget(setupKeyBlock());
        column_->addWidget(code_);
        code_->show();
        main_->setText(t("إنشاء الحساب", "Create account"));
        column_->addWidget(main_);
        focus = code_->edit();
        break;
    }
    column_->addWidget(errorLine_);
    column_->addWidget(links_);
    switch_->setText(signup_ ? t("لديك حساب؟ سجّل الدخول", "Have an account? Sign in")
                             : t("ليس لديك حساب؟ أنشئ حساباً", "No account? Create one"));
    // The first field of the view takes the focus, now or when the form is shown.
    focusTarget_ = focus;
    // During construction the form is not visible yet; showEvent then gives the focus.
    if (focus && isVisible())
        focus->setFocus(Qt::OtherFocusReason);
}

void AccountForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Skipped when the focus is already inside the form, so showing it again does not pull the
    // user out of a field.
    if (focusTarget_ && !isAncestorOf(QApplication::focusWidget()))
        focusTarget_->setFocus(Qt::OtherFocusReason);
}

// Needs enroll_ to hold the server's answer, since it is dereferenced without a check. The one
// caller is the SignupCode case, and view() gives that view only when enroll_ is set.
QWidget* AccountForm::setupKeyBlock() {
    auto* block = new QWidget(viewBox_);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 6, 0, 0);
    column->setSpacing(10);

    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    auto* tile = new QLabel(block);
    tile->setObjectName(QStringLiteral("qrTile"));
    tile->setFixedSize(kQrSide + 12, kQrSide + 12);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(
        paletteSheet(QStringLiteral("background: @white; border: 1px solid @brown100; border-radius: 8px;")));
    QPixmap image;
    image.loadFromData(dataUrlBytes(textOf(*enroll_, "qr")), "PNG");
    // Without a readable picture the tile stays blank, and the key below can still be typed by
    // hand. Scaling without smoothing keeps the edges of the code's squares hard.
    if (!image.isNull())
        tile->setPixmap(image.scaled(kQrSide, kQrSide, Qt::KeepAspectRatio, Qt::FastTransformation));
    qr_ = tile;
    top->addWidget(tile, 0, Qt::AlignTop);
    auto* steps = new QVBoxLayout;
    steps->setSpacing(6);
    for (const auto& [ar, en] :
         {std::pair{"1. ثبّت تطبيق Google Authenticator على هاتفك.", "1. Install Google Authenticator on your phone."},
          std::pair{"2. اضغط «+» ثم «مسح رمز QR»، أو اختر «إدخال مفتاح إعداد» واكتب المفتاح أدناه.",
                    "2. Tap \"+\" then \"Scan a QR code\", or choose \"Enter a setup key\" and type the key below."},
          std::pair{"3. اكتب الرمز المكوّن من 6 أرقام الذي يظهر في التطبيق.",
                    "3. Type the 6-digit code the app shows."}})
        steps->addWidget(bodyText(t(ar, en), block));
    steps->addStretch(1);
    top->addLayout(steps, 1);
    column->addLayout(top);

    auto* keyRow = new QHBoxLayout;
    keyRow->setSpacing(8);
    auto* caption = new QLabel(t("مفتاح الإعداد:", "Setup key:"), block);
    caption->setFont(sizedFont(font(), 14, QFont::DemiBold));
    caption->setStyleSheet(paletteSheet(QStringLiteral("color: @bodyInk;")));
    setupKey_ = new QLabel(groupedSetupKey(textOf(*enroll_, "secret")), block);
    setupKey_->setObjectName(QStringLiteral("setupKey"));
    setupKey_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setupKey_->setLayoutDirection(Qt::LeftToRight);
    setupKey_->setWordWrap(true);
    QFont mono(QStringLiteral("Consolas"));
    mono.setStyleHint(QFont::Monospace);
    setupKey_->setFont(sizedFont(mono, 15, QFont::Bold));
    setupKey_->setStyleSheet(paletteSheet(QStringLiteral("color: @paperInk;")));
    copy_ = new QPushButton(block);
    copy_->setObjectName(QStringLiteral("copyKey"));
    copy_->setCursor(Qt::PointingHandCursor);
    copy_->setIcon(QIcon(accountIconPixmap(AccountIcon::Copy, palette::brown, 20)));
    copy_->setToolTip(t("نسخ المفتاح", "Copy key"));
    copy_->setAccessibleName(copy_->toolTip());
    copy_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 6px; border-radius: 8px; }"
                                        "QPushButton:hover, QPushButton:focus { background: %1; }")
                             .arg(palette::withAlpha(palette::brown, 26).name(QColor::HexArgb)));
    connect(copy_, &QPushButton::clicked, this, &AccountForm::copySetupKey);
    keyRow->addWidget(caption);
    keyRow->addWidget(setupKey_, 1);
    keyRow->addWidget(copy_);
    column->addLayout(keyRow);

    auto* warning = inkedText(
        t("⚠️ تأكد أن Google Authenticator مربوط بحساب Google الخاص بك، حتى تستعيد رموزك إذا فقدت هاتفك. لا توجد طريقة "
          "أخرى لاستعادة الحساب.",
          "⚠️ Make sure Google Authenticator is linked to your Google account, so your codes come back if you lose "
          "your phone. There is no other way to recover the account."),
        palette::orange, block);
    column->addWidget(warning);
    return block;
}

QString AccountForm::shownSetupKey() const {
    return setupKey_ ? setupKey_->text() : QString();
}

QPixmap AccountForm::qrImage() const {
    return qr_ ? qr_->pixmap() : QPixmap();
}

void AccountForm::copySetupKey() {
    if (!enroll_)
        return;
    // Copies the raw secret and not the label's text: a key shown as "ABCD EFGH IJ" lands on the
    // clipboard as "ABCDEFGHIJ".
    QApplication::clipboard()->setText(textOf(*enroll_, "secret"));
    NoticeBar::show(this, t("تم نسخ المفتاح", "Key copied"), NoticeTone::Success, layoutDirection());
}

void AccountForm::onReturn(AccountField* field) {
    const View shown = view();
    // Enter sends from the last field of a step: the username when signing up, the code otherwise.
    if ((field == username_ && shown == View::SignupStart) ||
        (field == code_ && (shown == View::SignIn || shown == View::SignupCode)))
        onMain();
}

void AccountForm::onMain() {
    // Enter in a field gets here even while the button is disabled, so this is what stops a second
    // call.
    if (busy_)
        return;
    switch (view()) {
    case View::DeviceData:
        emit finished(AuthOutcome::loggedInMerge);
        return;
    case View::SignupStart:
        run(Action::StartSignup);
        return;
    case View::SignupCode:
        run(Action::FinishSignup);
        return;
    case View::SignIn:
        run(Action::Login);
        return;
    }
}

void AccountForm::flipMode() {
    if (busy_)
        return;
    signup_ = !signup_;
    // A started enrolment is dropped, so going from the code step to sign-in and back leads to
    // SignupStart and not to the old key. The code is cleared as well, since it belongs to the
    // step being left.
    enroll_.reset();
    error_.reset();
    code_->edit()->clear();
    render();
}

QCoro::Task<> AccountForm::run(Action action) {
    // Held in the coroutine's own frame, so it can still tell after the await whether the form
    // exists. Not only a closed dialog but also a handler of finished may have deleted it.
    QPointer<AccountForm> self(this);
    busy_ = true;
    error_.reset();
    render();
    std::exception_ptr failure;
    try {
        co_await perform(self, action);
    } catch (...) {
        // Stored rather than handled here, so that success and failure both pass the check for a
        // living form below.
        failure = std::current_exception();
    }
    if (!self)
        co_return; // a failure while the form is gone is dropped
    if (failure)
        error_ = authErrorText(failure, english_);
    busy_ = false;
    render();
}

// Does the server work of one action and reports failure by throwing to run, which turns it into
// text. Taking self by value keeps the guard in this frame, and the engine's pointer is read
// before the first await because the form may be gone afterwards.
QCoro::Task<> AccountForm::perform(QPointer<AccountForm> self, Action action) {
    VelmoraSync* sync = self->sync_;
    if (!sync)
        throw std::runtime_error("no sync engine");
    switch (action) {
    case Action::StartSignup: {
        // Throwing the local problem sends it through the same authErrorText as a server error,
        // and no request goes out.
        if (const auto problem = localAccountProblem(self->username_->text(), self->displayName_->text()))
            throw *problem;
        const Json answer = co_await sync->signupStart(self->username_->text(), self->displayName_->text());
        if (!self)
            co_return;
        // Storing the answer is what moves view() on to SignupCode at the render that ends run.
        self->enroll_ = answer;
        self->code_->edit()->clear();
        co_return;
    }
    case Action::FinishSignup:
        co_await sync->signupFinish(textOf(*self->enroll_, "enrollId"), self->code_->text());
        if (self)
            emit self->finished(AuthOutcome::signedUp);
        co_return;
    case Action::Login:
        co_await sync->login(self->username_->text(), self->code_->text());
        if (!self)
            co_return;
        // Reached only after a successful login, as a failure leaves by exception. Data on the
        // device leads to the question view; without data, or without a callback, the form
        // finishes as loggedIn.
        if (self->deviceHasData_ && self->deviceHasData_())
            self->askLocalData_ = true;
        else
            emit self->finished(AuthOutcome::loggedIn);
        co_return;
    }
}

} // namespace account::ui
