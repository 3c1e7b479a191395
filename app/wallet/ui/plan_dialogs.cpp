/*
 * Builds the add-plan dialog, the plan details and the questions asked before a payment is undone
 * or a plan is renamed or deleted. The add dialog edits a PlanForm, a draft that reaches the
 * notebook when Save passes the form's check. The details dialog keeps a plan id and redraws from
 * the screen state on its changed signal. Callbacks can run long after the function that made them
 * has returned, so they hold the screen through a QPointer and look the plan up again by id.
 * Changes to the notebook run inside setState.
 */
#include "wallet/ui/plan_dialogs.h"

#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/line_icons.h"
#include "core/ui/notice_bar.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/shared_dialogs.h"
#include "wallet/amounts.h"
#include "wallet/installments.h"
#include "wallet/plan_form.h"
#include "wallet/ui/date_pickers.h"
#include "wallet/ui/plan_boxes.h"
#include "wallet/ui/wallet_icons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace wallet::ui {
namespace {

// Turns a plan id into a pointer at the moment of use. A QPointer whose screen was destroyed
// converts to null and gives null here, so one test covers both a lost screen and a lost plan.
// Callbacks capture the id and call this again rather than keep the pointer, because the plan can
// be removed while a dialog is open.
InstallmentPlan* findPlan(TarnwickScreenState* state, const QString& planId) {
    return state ? planById(state->data(), planId) : nullptr;
}

QLabel* wrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Plain text keeps a message that happens to look like markup as it was typed; the label's
    // default format could render it as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// ---- add a plan ----

// The parts of the add-plan dialog that change while it is open.
struct AddPlanView {
    // The draft being edited: the field handlers write into it, and redrawAddPlan reads it back
    // into the labels and rows.
    std::unique_ptr<PlanForm> form;
    // The widgets belong to the dialog, so these are plain pointers. The handlers connected with
    // the dialog as context share ownership of this struct, which keeps the form alive after
    // showInstallmentDialog returns.
    QLabel* totalLabel = nullptr;
    QLabel* paymentLabel = nullptr;
    QLabel* heading = nullptr;
    QLabel* sumLine = nullptr;
    QPushButton* dueButton = nullptr;
    QLineEdit* paymentField = nullptr;
    // The widget inside the scroll area. It stays for the life of the dialog, while the rows in
    // its layout are replaced at each redraw.
    QWidget* list = nullptr;
    QVBoxLayout* listLayout = nullptr;
    QScrollArea* listScroll = nullptr;
};

// Builds one row of the draft list from the form's own wording. The index counts from 0 and must
// be below the number of payments; the badge shows it from 1, so index 0 reads "1". The row has no
// parent yet and gets one when the caller adds it to a layout.
QWidget* paymentRow(const TarnwickScreenState& state, const PlanForm& form, int index,
                    const std::function<void()>& remove) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("draftPayment"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 2, 4, 2);
    auto* number = new QLabel(QString::number(index + 1), row);
    number->setAlignment(Qt::AlignCenter);
    number->setFixedSize(24, 24);
    number->setStyleSheet(
        paletteSheet(QStringLiteral("background: rgba(255,160,0,0.22); color: @brown; border-radius: 12px;"
                                    " font-weight: 700;")));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* amount = new QLabel(form.paymentLine(index).in(state.isEnglish()), row);
    amount->setStyleSheet(paletteSheet(QStringLiteral("color: @paperInk; font-weight: 600;")));
    auto* due = new QLabel(form.dueLine(index).in(state.isEnglish()), row);
    due->setStyleSheet(paletteSheet(QStringLiteral("color: @mutedInk; font-size: 12px;")));
    texts->addWidget(amount);
    texts->addWidget(due);
    auto* del = new QToolButton(row);
    del->setObjectName(QStringLiteral("removeDraftPayment"));
    del->setIcon(lineIconIcon(LineIcon::Delete, palette::danger, 18));
    del->setAutoRaise(true);
    del->setCursor(Qt::PointingHandCursor);
    del->setToolTip(state.t(QStringLiteral("حذف"), QStringLiteral("Delete")));
    // The row is the context, so the connection ends with the row when the list is rebuilt.
    QObject::connect(del, &QToolButton::clicked, row, remove);
    layout->addWidget(number);
    layout->addLayout(texts, 1);
    layout->addWidget(del);
    return row;
}

// Writes the form's present state into the labels, the date button and the payment rows. It is
// called after a change that these show, and once before the dialog opens, since the labels are
// created empty. The text fields are left alone, so a redraw caused by typing in the total does
// not disturb the cursor.
void redrawAddPlan(TarnwickScreenState& state, const std::shared_ptr<AddPlanView>& view) {
    PlanForm& form = *view->form;
    view->totalLabel->setText(form.totalLabel().in(state.isEnglish()));
    view->paymentLabel->setText(form.paymentLabel().in(state.isEnglish()));
    view->heading->setText(form.paymentsHeading().in(state.isEnglish()));
    view->sumLine->setText(form.sumLine().in(state.isEnglish()));
    // The sum line turns from brown to green as soon as the form says the payments match the
    // total.
    view->sumLine->setStyleSheet(QStringLiteral("color: %1; font-weight: 700;")
                                     .arg((form.sumMatches() ? palette::success : palette::brown).name()));
    view->dueButton->setText(QStringLiteral("📅 ") + fmtDate(form.nextDue().date()));
    // The old rows must go first, or each redraw would add a second set below them.
    clearLayout(view->listLayout);
    const int count = int(form.payments().size());
    for (int i = 0; i < count; ++i) {
        // A row holds the view weakly, so a row's handler does not keep the form alive by itself;
        // the dialog's own handlers do that.
        std::weak_ptr<AddPlanView> weak = view;
        QPointer<TarnwickScreenState> guard(&state);
        // The handler captures the position the row had when drawn. Removing a payment shifts the
        // later ones: with rows 0, 1 and 2, removing 1 moves the last payment to position 1. The
        // full redraw therefore gives the remaining rows handlers with their new positions.
        view->listLayout->addWidget(paymentRow(state, form, i, [weak, guard, i] {
            auto v = weak.lock();
            if (!v || !guard)
                return;
            v->form->removePayment(i);
            redrawAddPlan(*guard, v);
        }));
    }
    // An empty list is hidden, so the dialog shows no blank strip before the first payment.
    view->listScroll->setVisible(count > 0);
    // Room for at most four rows at 46 each plus 6: two payments give 98, four give 190, and ten
    // also give 190 and scroll.
    view->listScroll->setFixedHeight(std::min(count, 4) * 46 + 6);
}

} // namespace

// Creates the form and the widgets, connects them, draws once and opens the dialog. The form lives
// in a shared view because the handlers go on using it after this function returns. Cancelling
// drops the draft without touching the notebook.
void showInstallmentDialog(TarnwickScreenState& state, QWidget* context) {
    // The language at opening. The handlers for adding and saving ask the screen again for their
    // messages, while the day picker uses this value.
    const bool en = state.isEnglish();
    auto view = std::make_shared<AddPlanView>();
    view->form = std::make_unique<PlanForm>(state.data(), state.now);
    PlanForm& form = *view->form;

    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("addPlanDialog"));
    dialog->setTitle(
        walletIcon(WalletIcon::Repeat, palette::amberDeep, 26).pixmap(26, 26),
        state.t(QStringLiteral("إضافة قسط / التزام مالي"), QStringLiteral("Add Installment / Commitment")));
    QVBoxLayout* body = dialog->body();

    QComboBox* account = picker(QStringLiteral("planAccount"), dialog);
    account->addItems(form.accountChoices());
    addLabelled(body, state.t(QStringLiteral("الحساب المربوط للسداد"), QStringLiteral("Linked Account")), account);
    QLineEdit* title = textField(QStringLiteral("planTitle"), dialog);
    addLabelled(body,
                state.t(QStringLiteral("اسم القسط (قسط سيارة، ثلاجة، اشتراك...)"),
                        QStringLiteral("Installment Title (Car, Subscription...)")),
                title);
    QLineEdit* total = amountField(QStringLiteral("planTotal"), dialog);
    // The label starts empty because its text comes from the form; redrawAddPlan fills it before
    // the dialog opens.
    view->totalLabel = addLabelled(body, QString(), total);

    auto* headingRow = new QHBoxLayout;
    view->heading = new QLabel(dialog);
    view->heading->setObjectName(QStringLiteral("planPaymentsHeading"));
    view->heading->setStyleSheet(paletteSheet(QStringLiteral("color: @brown; font-weight: 700;")));
    view->sumLine = new QLabel(dialog);
    view->sumLine->setObjectName(QStringLiteral("planSumLine"));
    headingRow->addWidget(view->heading);
    headingRow->addStretch(1);
    headingRow->addWidget(view->sumLine);
    body->addLayout(headingRow);

    view->paymentLabel = new QLabel(dialog);
    view->paymentLabel->setStyleSheet(paletteSheet(QStringLiteral("color: @brown; font-weight: 600;")));
    body->addWidget(view->paymentLabel);
    auto* entryRow = new QHBoxLayout;
    entryRow->setSpacing(8);
    view->paymentField = amountField(QStringLiteral("planPaymentAmount"), dialog);
    view->paymentField->setMinimumWidth(140);
    view->paymentLabel->setBuddy(view->paymentField);
    // The caption is the next due date, written by redrawAddPlan, so the button is created without
    // text.
    view->dueButton = outlinedButton(QString(), palette::brown, dialog);
    view->dueButton->setObjectName(QStringLiteral("planDueDate"));
    view->dueButton->setToolTip(state.t(QStringLiteral("تاريخ الاستحقاق"), QStringLiteral("Due Date")));
    QPushButton* add =
        filledButton(state.t(QStringLiteral("إضافة"), QStringLiteral("Add")), palette::amberDeep, dialog);
    add->setObjectName(QStringLiteral("planAddPayment"));
    entryRow->addWidget(view->paymentField, 1);
    entryRow->addWidget(view->dueButton);
    entryRow->addWidget(add);
    body->addLayout(entryRow);

    view->listScroll = new QScrollArea(dialog);
    view->listScroll->setObjectName(QStringLiteral("planDraftList"));
    view->listScroll->setFrameShape(QFrame::NoFrame);
    view->listScroll->setWidgetResizable(true);
    view->listScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->list = new QWidget;
    view->list->setObjectName(QStringLiteral("planDraftRows"));
    // The selector names this one widget, so the transparent background does not spread to the
    // rows inside it.
    view->list->setStyleSheet(QStringLiteral("#planDraftRows { background: transparent; }"));
    view->listLayout = new QVBoxLayout(view->list);
    view->listLayout->setContentsMargins(0, 0, 0, 0);
    view->listLayout->setSpacing(2);
    view->listLayout->setAlignment(Qt::AlignTop);
    view->listScroll->setWidget(view->list);
    view->listScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    view->listScroll->viewport()->setAutoFillBackground(false);
    body->addWidget(view->listScroll);

    named(dialog->addCancelButton(state.isEnglish()), QStringLiteral("planCancel"));
    QPushButton* save =
        named(dialog->addButton(filledButton(
                  state.t(QStringLiteral("حفظ الأقساط"), QStringLiteral("Save Installments")), palette::brown, dialog)),
              QStringLiteral("planSave"));

    // Shared by the handlers below: if the screen is destroyed while the dialog is open,
    // redrawing, adding and saving do nothing.
    QPointer<TarnwickScreenState> guard(&state);
    auto redraw = [guard, view] {
        if (guard)
            redrawAddPlan(*guard, view);
    };
    // The choices were added before this connection, so the selection made while filling the box
    // does not reach the form; later changes do.
    QObject::connect(account, &QComboBox::currentIndexChanged, dialog, [view, redraw](int index) {
        view->form->setAccountIndex(index);
        redraw();
    });
    // The title is just stored, as nothing drawn by redrawAddPlan has to follow it while it is
    // typed.
    QObject::connect(title, &QLineEdit::textChanged, dialog,
                     [view](const QString& text) { view->form->titleText = text; });
    // The total needs a redraw with each edit, because the sum line and its colour compare the
    // payments with it.
    QObject::connect(total, &QLineEdit::textChanged, dialog, [view, redraw](const QString& text) {
        view->form->totalText = text;
        redraw();
    });
    QObject::connect(view->paymentField, &QLineEdit::textChanged, dialog,
                     [view](const QString& text) { view->form->paymentText = text; });

    // Shared by the Add button and the Enter key. The form reads the payment text stored by the
    // field's handler and the chosen due date, and returns a problem or nothing. On success the
    // payment is already in the form, and the rest prepares the field for the next one.
    auto addPayment = [guard, view, dialog, redraw] {
        if (!guard)
            return;
        const auto problem = view->form->add();
        if (!problem) {
            // Clearing the field fires its textChanged handler, which empties the form's payment
            // text too, so the same amount is not left waiting to be added again.
            view->paymentField->clear();
            redraw();
            // The focus goes back to the field so that several payments can be typed in a row,
            // each ended with Enter.
            view->paymentField->setFocus();
            return;
        }
        const bool english = guard->isEnglish();
        // A red problem gets a warning dialog, a milder one a plain notice bar. In both cases the
        // typed amount stays in the field to be corrected.
        if (problem->red)
            dialogs::warn(dialog, english, problem->text);
        else
            NoticeBar::show(dialog, problem->text.in(english), NoticeTone::Plain, guard->dir());
    };
    QObject::connect(add, &QPushButton::clicked, dialog, addPayment);
    QObject::connect(view->paymentField, &QLineEdit::returnPressed, dialog, addPayment);
    QObject::connect(view->dueButton, &QPushButton::clicked, dialog, [guard, view, dialog, redraw, en] {
        // The picker opens on the date now shown and is given 1 January 2024 and 1 January 2035 as
        // its limits.
        pickDay(dialog, en, view->form->nextDue().date(), QDate(2024, 1, 1), QDate(2035, 1, 1),
                [view, redraw](std::optional<QDate> day) {
                    // No day means the picker was cancelled, and the date stays as it was.
                    if (!day)
                        return;
                    view->form->setNextDue(*day);
                    redraw();
                });
    });
    QObject::connect(save, &QPushButton::clicked, dialog, [guard, view, dialog] {
        if (!guard)
            return;
        // The check comes before setState, so a refused save changes nothing and leaves the dialog
        // open with the draft intact.
        if (const auto problem = view->form->saveProblem()) {
            dialogs::warn(dialog, guard->isEnglish(), *problem);
            return;
        }
        // Runs inside setState so that the change to the notebook goes through the screen like the
        // other edits here. The dialog is accepted after the save.
        guard->setState([&] { view->form->save(guard->data(), guard->isEnglish()); });
        dialog->accept();
    });

    // The first draw has to come before opening, since the labels, the date caption and the list
    // height are not set until then.
    redrawAddPlan(state, view);
    dialog->open();
    title->setFocus();
}

// ---- paying, renaming, deleting ----

void setPaymentPaidAsking(TarnwickScreenState& state, QWidget* context, const QString& planId, int index, bool paid,
                          std::function<void(bool)> done) {
    // Checks the request, then applies it at once for paying or after a question for undoing. The
    // given callback, if there is one, gets the result on each path: false for a missing plan, a
    // bad index, an unchanged payment or a declined question.
    QPointer<TarnwickScreenState> guard(&state);
    // The one place that makes the change, used by both paths. It finds the plan again because the
    // question can stay open while the plan is deleted or replaced; the pointer found below is
    // used just for the check and the wording. The time stamp is also taken here, at the moment of
    // the change.
    auto apply = [guard, planId, index, paid]() -> bool {
        InstallmentPlan* plan = findPlan(guard, planId);
        if (!plan)
            return false;
        bool changed = false;
        guard->setState(
            [&] { changed = setPaymentPaid(guard->data(), *plan, index, paid, guard->isEnglish(), todayStamp()); });
        return changed;
    };
    // The order of the tests matters: the plan is tested before its payments are read, and the
    // range before the payment is. With three payments the indexes 0 to 2 pass. A payment already
    // in the requested state ends here too, so a repeated request to pay does not book a second
    // line.
    InstallmentPlan* plan = findPlan(&state, planId);
    if (!plan || index < 0 || std::size_t(index) >= plan->payments.size() ||
        plan->payments[std::size_t(index)]->isPaid == paid) {
        if (done)
            done(false);
        return;
    }
    if (paid) {
        const bool changed = apply();
        if (done)
            done(changed);
        return;
    }
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("unpayDialog"));
    dialog->setTitle(lineIconPixmap(LineIcon::Warning, palette::danger, 26),
                     state.t(QStringLiteral("هل أنت متأكد؟"), QStringLiteral("Are you sure?")));
    QLabel* message = wrappedLabel(unpayQuestion(state.data(), *plan, index).in(state.isEnglish()), dialog);
    message->setObjectName(QStringLiteral("unpayMessage"));
    message->setMinimumWidth(320);
    message->setStyleSheet(paletteSheet(QStringLiteral("color: @bodyInk;")));
    dialog->body()->addWidget(message);
    QPushButton* no = plainButton(state.t(QStringLiteral("لا، تراجع"), QStringLiteral("No, keep it")), dialog);
    no->setObjectName(QStringLiteral("unpayNo"));
    QPushButton* yes = filledButton(unpayConfirmLabel().in(state.isEnglish()), palette::danger, dialog);
    yes->setObjectName(QStringLiteral("unpayYes"));
    dialog->buttons()->addWidget(no);
    dialog->buttons()->addWidget(yes);
    QObject::connect(no, &QPushButton::clicked, dialog, &PaperDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &PaperDialog::accept);
    // Yes and No both end in finished, as does any other closing that emits it, so the result is
    // handled in one place. The change is tried only if the dialog was accepted, and the callback
    // gets true only if the payment really changed.
    QObject::connect(dialog, &PaperDialog::finished, dialog, [apply, done](bool accepted) {
        const bool changed = accepted && apply();
        if (done)
            done(changed);
    });
    dialog->open();
    no->setFocus(); // Enter keeps the payment paid until the user moves
}

// Edits a copy of the title and writes it back on saving. The callback also runs when the plan is
// not found and no dialog opens, so a caller can use it for its own redraw either way.
void renamePlanDialog(TarnwickScreenState& state, QWidget* context, const QString& planId, std::function<void()> done) {
    InstallmentPlan* plan = findPlan(&state, planId);
    if (!plan) {
        if (done)
            done();
        return;
    }
    // Shared by the field, which writes each edit into it, and the save step, which reads it;
    // neither needs a pointer to the other.
    auto text = std::make_shared<QString>(plan->title);
    QPointer<TarnwickScreenState> guard(&state);
    const bool en = state.isEnglish();
    dialogs::showEditDialog(
        context, en,
        [text, en](const std::function<void()>&) -> QWidget* {
            auto* box = new QWidget;
            auto* layout = new QVBoxLayout(box);
            layout->setContentsMargins(0, 0, 0, 0);
            QLineEdit* field = textField(QStringLiteral("planRenameField"), box);
            field->setText(*text);
            // Connected after the first setText, which is why filling the field with the old title
            // does not write back to the copy.
            QObject::connect(field, &QLineEdit::textChanged, box, [text](const QString& t) { *text = t; });
            addLabelled(layout, pick(en, QStringLiteral("اسم القسط"), QStringLiteral("Installment Title")), field);
            field->setFocus();
            return box;
        },
        [guard, planId, text](QWidget* dialogContext) {
            // With the screen gone there is nothing to write to, so the step reports Saved rather
            // than Refused.
            if (!guard)
                return dialogs::SaveOutcome::Saved;
            // A title of spaces alone counts as empty: the user is warned, Refused is returned and
            // the plan keeps its old title.
            if (text->trimmed().isEmpty()) {
                const Bilingual w = warnings::installmentTitleEmpty();
                dialogs::warn(dialogContext, guard->isEnglish(), w);
                return dialogs::SaveOutcome::Refused;
            }
            // If the plan went away while the dialog was open, nothing is renamed and the result
            // is still Saved.
            if (InstallmentPlan* p = findPlan(guard, planId))
                guard->setState([&] { renamePlan(guard->data(), *p, *text, guard->isEnglish()); });
            return dialogs::SaveOutcome::Saved;
        },
        QStringLiteral("تعديل اسم القسط"), QStringLiteral("Rename Installment"), std::move(done));
}

void deletePlanAsking(TarnwickScreenState& state, QWidget* context, const QString& planId,
                      std::function<void(bool)> done) {
    InstallmentPlan* plan = findPlan(&state, planId);
    if (!plan) {
        if (done)
            done(false);
        return;
    }
    // The wording is built now, from the plan as it is when the question is asked; the deletion
    // itself looks the plan up again.
    const Bilingual message = deletePlanMessage(*plan);
    QPointer<TarnwickScreenState> guard(&state);
    dialogs::confirmDelete(context, state.isEnglish(), message.ar, message.en, [guard, planId, done](bool yes) {
        // A No and a plan that has meanwhile gone both give null, so one test covers the two. Both
        // report false to the callback.
        InstallmentPlan* p = yes ? findPlan(guard, planId) : nullptr;
        if (p)
            guard->setState([&] { deletePlan(guard->data(), *p); });
        if (done)
            done(p != nullptr);
    });
}

// ---- plan details ----

namespace {

// What a redraw of the details needs. The plan is kept as an id, so each redraw finds the present
// plan or notices that it is gone.
struct DetailsView {
    QString planId;
    QLabel* summary = nullptr;
    QVBoxLayout* rows = nullptr;
    QScrollArea* scroll = nullptr;
};

// Builds the check box and due line of one payment. The index must be valid for the plan, as
// redrawDetails ensures by counting over its payments.
QWidget* checkRow(TarnwickScreenState& state, const InstallmentPlan& plan, int index, const QDate& today,
                  PaperDialog* dialog, const QString& planId) {
    const InstallmentPayment& payment = *plan.payments[std::size_t(index)];
    const bool overdue = isOverdue(payment, today);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("paymentRow"));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(0);
    auto* check = new QCheckBox(paymentRowText(state.data(), plan, index).in(state.isEnglish()), row);
    check->setObjectName(QStringLiteral("paymentCheck%1").arg(index));
    check->setChecked(payment.isPaid);
    check->setCursor(Qt::PointingHandCursor);
    // Through the style sheet: the dialog's sheets would reset a font set on the widget when it is polished.
    check->setStyleSheet(QStringLiteral("QCheckBox { color: %1; font-weight: 600; text-decoration: %2; }")
                             .arg((overdue          ? palette::danger
                                   : payment.isPaid ? palette::greyInk
                                                    : palette::paperInk)
                                      .name(),
                                  payment.isPaid ? "line-through" : "none"));
    auto* due = new QLabel(paymentRowDue(plan, index, today).in(state.isEnglish()), row);
    due->setObjectName(QStringLiteral("paymentDue%1").arg(index));
    due->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg((overdue ? palette::danger : palette::mutedInk).name()));
    // Indents the date by 26 on the start side, left in English and right in Arabic, so that it
    // sits below the text of the check box rather than below the box.
    due->setContentsMargins(state.isEnglish() ? 26 : 0, 0, state.isEnglish() ? 0 : 26, 0);
    layout->addWidget(check);
    layout->addWidget(due);
    QPointer<TarnwickScreenState> guard(&state);
    // Uses clicked, which setChecked does not emit, so drawing a paid row does not start a
    // payment. The box has already flipped when this runs, and its new value is the state asked
    // for.
    QObject::connect(check, &QCheckBox::clicked, dialog, [guard, dialog, planId, index](bool checked) {
        if (!guard)
            return;
        // The rows follow the state: a declined question puts the tick back on the next redraw.
        setPaymentPaidAsking(*guard, dialog, planId, index, checked, [guard](bool changed) {
            // Without a change in the data the box could still show the flipped tick, so the
            // signal is sent by hand to make the open details redraw.
            if (guard && !changed)
                emit guard->changed();
        });
    });
    return row;
}

// Rebuilds the title, summary and rows from the plan as it is now. It closes the dialog when the
// plan is gone, which is how a deletion made elsewhere reaches it.
void redrawDetails(TarnwickScreenState& state, PaperDialog* dialog, const DetailsView& view) {
    InstallmentPlan* plan = findPlan(&state, view.planId);
    if (!plan) {
        dialog->reject();
        return;
    }
    dialog->setTitle(walletIcon(WalletIcon::Repeat, palette::amberDeep, 26).pixmap(26, 26),
                     QFontMetrics(dialog->font()).elidedText(plan->title, Qt::ElideRight, 380));
    view.summary->setText(planDetailsSummary(state.data(), *plan).in(state.isEnglish()));
    clearLayout(view.rows);
    const QDate today = state.now.date();
    for (int i = 0; i < int(plan->payments.size()); ++i)
        view.rows->addWidget(checkRow(state, *plan, i, today, dialog, view.planId));
    // At most 300 high; fewer rows take only their own height.
    int height = 4;
    // Each item in this layout is a widget made by checkRow, so widget() is not null. If three
    // rows ask for 40 each, the height is 4 + 120 = 124; ten such rows would give 404 and are cut
    // to 300, with the rest scrolled.
    for (int i = 0; i < view.rows->count(); ++i)
        height += view.rows->itemAt(i)->widget()->sizeHint().height();
    view.scroll->setFixedHeight(std::min(300, height));
}

} // namespace

void showPlanDetails(TarnwickScreenState& state, QWidget* context, const QString& planId) {
    // An unknown plan opens nothing, so the first redraw below has a plan to show.
    if (!findPlan(&state, planId))
        return;
    auto* dialog = new PaperDialog(context, state.dir());
    dialog->setObjectName(QStringLiteral("planDetailsDialog"));
    auto view = std::make_shared<DetailsView>();
    view->planId = planId;
    view->summary = wrappedLabel(QString(), dialog);
    view->summary->setObjectName(QStringLiteral("planDetailsSummary"));
    view->summary->setStyleSheet(paletteSheet(QStringLiteral("color: @bodyInk; font-weight: 600;")));
    dialog->body()->addWidget(view->summary);

    view->scroll = new QScrollArea(dialog);
    view->scroll->setObjectName(QStringLiteral("planPaymentList"));
    view->scroll->setFrameShape(QFrame::NoFrame);
    view->scroll->setWidgetResizable(true);
    view->scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("planPaymentRows"));
    list->setStyleSheet(QStringLiteral("#planPaymentRows { background: transparent; }"));
    view->rows = new QVBoxLayout(list);
    view->rows->setContentsMargins(0, 0, 0, 0);
    view->rows->setSpacing(0);
    view->rows->setAlignment(Qt::AlignTop);
    view->scroll->setWidget(list);
    view->scroll->setMinimumWidth(360);
    view->scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    view->scroll->viewport()->setAutoFillBackground(false);
    dialog->body()->addWidget(view->scroll);

    QPushButton* del = plainButton(state.t(QStringLiteral("حذف القسط"), QStringLiteral("Delete")), dialog);
    del->setObjectName(QStringLiteral("planDelete"));
    del->setIcon(lineIconIcon(LineIcon::Delete, palette::danger, 18));
    // Recolours the plain button by swapping text in its style sheet. This depends on plainButton
    // writing its colour exactly so; if the text is not found, the replacement changes nothing and
    // the button stays brown.
    del->setStyleSheet(del->styleSheet().replace(paletteSheet(QStringLiteral("color: @brown")),
                                                 paletteSheet(QStringLiteral("color: @danger"))));
    QPushButton* rename = plainButton(state.t(QStringLiteral("تعديل الاسم"), QStringLiteral("Rename")), dialog);
    rename->setObjectName(QStringLiteral("planRename"));
    rename->setIcon(lineIconIcon(LineIcon::Edit, palette::brown, 18));
    QPushButton* doneButton =
        filledButton(state.t(QStringLiteral("تم"), QStringLiteral("Done")), palette::brown, dialog);
    doneButton->setObjectName(QStringLiteral("planDone"));
    dialog->buttons()->insertWidget(0, del); // at the start side, away from Done
    dialog->buttons()->addWidget(rename);
    dialog->buttons()->addWidget(doneButton);

    QPointer<TarnwickScreenState> guard(&state);
    // The open test keeps a late signal or callback from redrawing a dialog that has been closed.
    // It is also why the first draw below calls redrawDetails directly: the dialog is not open yet
    // at that point.
    auto redraw = [guard, dialog, view] {
        if (guard && dialog->isOpen())
            redrawDetails(*guard, dialog, *view);
    };
    // The dialog is the context, so the connection ends with it and a later change of state does
    // not reach a destroyed dialog.
    QObject::connect(&state, &TarnwickScreenState::changed, dialog, redraw);
    QObject::connect(del, &QPushButton::clicked, dialog, [guard, dialog, planId] {
        // The answer can come after the details have gone, so the dialog is held through a
        // QPointer and tested before it is accepted.
        if (guard)
            deletePlanAsking(*guard, dialog, planId, [dialog = QPointer<PaperDialog>(dialog)](bool deleted) {
                if (deleted && dialog)
                    dialog->accept();
            });
    });
    QObject::connect(rename, &QPushButton::clicked, dialog, [guard, dialog, planId, redraw] {
        // The redraw is the closing callback, so a new title shows once the rename dialog is done;
        // after a cancel it just draws the same content again.
        if (guard)
            renamePlanDialog(*guard, dialog, planId, redraw);
    });
    QObject::connect(doneButton, &QPushButton::clicked, dialog, &PaperDialog::accept);

    redrawDetails(state, dialog, *view);
    dialog->open();
    doneButton->setFocus();
}

} // namespace wallet::ui
