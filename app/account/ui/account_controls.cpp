/*
 * Builds the styled widgets that the account screens share. A field stacks label, line edit and
 * help line; the button keeps its label apart from the text it displays, so a busy spell can blank
 * the text and bring it back. The free functions make labels or adjust a line edit or dialog they
 * are given. Help and error lines start hidden: setHelp shows its own line, while whoever fills
 * the error line also has to show it.
 */
#include "account/ui/account_controls.h"

#include "account/account_rules.h"

#include "core/ui/fields.h"
#include "core/ui/palette.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "wallet/ui/spinner.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>

namespace account::ui {

namespace {

class CodePointLimit final : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes the line edit refuse the change, so a paste that would bring the text to 41
    // code points is dropped whole rather than cut. The raw text is counted here, spaces included,
    // while localAccountProblem counts it after trimming and folding.
    State validate(QString& input, int&) const override {
        return input.toUcs4().size() <= kDisplayNameMaxLength ? Acceptable : Invalid;
    }
};

} // namespace

void limitToDisplayName(QLineEdit* edit) {
    // The edit is made the parent so that it frees the validator; setValidator does not take
    // ownership.
    edit->setValidator(new CodePointLimit(edit));
}

AccountField::AccountField(AccountIcon icon, const QString& label, QWidget* parent)
    : QWidget(parent), label_(new QLabel(label, this)), edit_(new QLineEdit(this)), help_(new QLabel(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    label_->setFont(sizedFont(font(), 12.5, QFont::DemiBold));
    label_->setStyleSheet(paletteSheet(QStringLiteral("color: @brown600;")));
    edit_->setFont(sizedFont(font(), 15));
    edit_->setMinimumHeight(44);
    edit_->setStyleSheet(
        paletteSheet(QStringLiteral("QLineEdit { background: @white; border: 1px solid @brown200; border-radius: 10px;"
                                    " padding: 6px 10px; color: @paperInk; }"
                                    "QLineEdit:focus { border: 2px solid @brown; }")));
    edit_->addAction(QIcon(accountIconPixmap(icon, palette::brown, 20)), QLineEdit::LeadingPosition);
    help_->setWordWrap(true);
    help_->setFont(sizedFont(font(), 12));
    help_->setStyleSheet(paletteSheet(QStringLiteral("color: @fadedInk;")));
    help_->hide();
    column->addWidget(label_);
    column->addWidget(edit_);
    column->addWidget(help_);
}

QString AccountField::text() const {
    return edit_->text();
}

void AccountField::setLabel(const QString& label) {
    label_->setText(label);
}

void AccountField::setHelp(const QString& help) {
    help_->setText(help);
    help_->setVisible(!help.isEmpty());
}

void AccountField::useCodeLook(double pixelSize) {
    QFont f = sizedFont(font(), pixelSize, QFont::Bold);
    // Spacing and height scale with the digits: a size of 22 gives 7.7 pixels between letters and
    // a minimum height of 52.
    f.setLetterSpacing(QFont::AbsoluteSpacing, pixelSize * 0.35);
    edit_->setFont(f);
    edit_->setAlignment(Qt::AlignCenter);
    edit_->setInputMethodHints(Qt::ImhDigitsOnly);
    // The digits keep their typed order in a right-to-left form too.
    edit_->setLayoutDirection(Qt::LeftToRight);
    edit_->setMinimumHeight(int(pixelSize * 2.4));
}

MainButton::MainButton(const QString& text, QWidget* parent, const QColor& color)
    : QPushButton(text, parent), label_(text), ring_(new wallet::ui::Spinner(Qt::white, this)) {
    setObjectName(QStringLiteral("mainButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setFont(sizedFont(font(), 15, QFont::Bold));
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                 " padding: 0 18px; }"
                                 "QPushButton:hover, QPushButton:focus { background: %2; }"
                                 "QPushButton:disabled { background: %3; }")
                      .arg(color.name(), color.darker(118).name(), color.lighter(125).name()));
    ring_->hide();
}

void MainButton::setText(const QString& text) {
    // Kept even while busy, so a label set during a call appears once setBusy(false) restores it.
    label_ = text;
    if (!busy_)
        QPushButton::setText(text);
}

void MainButton::setBusy(bool busy) {
    busy_ = busy;
    // Disabling stops clicks and also switches to the lighter background of the :disabled rule.
    setEnabled(!busy);
    QPushButton::setText(busy ? QString() : label_);
    ring_->setVisible(busy);
}

void MainButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    // The ring sits in no layout, so it has to be centred by hand whenever the button changes
    // size.
    ring_->move((width() - ring_->width()) / 2, (height() - ring_->height()) / 2);
}

QLabel* errorLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("errorLine"));
    label->setWordWrap(true);
    label->setFont(sizedFont(label->font(), 13.5, QFont::DemiBold));
    label->setStyleSheet(paletteSheet(QStringLiteral("color: @danger;")));
    label->hide();
    return label;
}

QLabel* titleLabel(const QString& text, double pixelSize, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("title"));
    label->setWordWrap(true);
    label->setFont(sizedFont(label->font(), pixelSize, QFont::Bold));
    label->setStyleSheet(paletteSheet(QStringLiteral("color: @paperInk;")));
    return label;
}

void setCardWidth(PaperDialog* dialog, int width) {
    constexpr int cardMargins = 48;
    // This only caps the card; the strut below is what widens it. A width of 520 gives a strut of
    // 472.
    dialog->setMaximumCardWidth(width);
    dialog->body()->addStrut(width - cardMargins); // the body's hints, and so the card's, ask for that width
}

QLabel* inkedText(const QString& text, const QColor& ink, QWidget* parent) {
    QLabel* label = bodyText(text, parent);
    // Replaces any style sheet the label already had, so the colour is the whole sheet afterwards.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ink.name()));
    return label;
}

} // namespace account::ui
