/*
 * Puts up warnings, a delete question, an edit dialog and an item menu, and hands answers back
 * through callbacks. The question and the edit dialog each fill a PaperDialog and listen to its
 * finished signal. The menu stores a string value in each choosable entry, and runMenuChoice turns
 * the chosen value back into a callback. Preset answers and the last warning text are file-level
 * variables; a preset answer replaces the widgets and is used up by the next question or menu.
 * Menu actions and preset answers are delivered by a zero timer, after the calling function has
 * returned.
 */
#include "core/ui/shared_dialogs.h"

#include "core/bilingual.h"
#include "core/ui/buttons.h"
#include "core/ui/fields.h"
#include "core/ui/layout_tools.h"
#include "core/ui/line_icons.h"
#include "core/ui/notice_bar.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace dialogs {
namespace {

// The item menu. Its entries take their text colour from the menu's palette, so one entry can differ: "Delete"
// is drawn in red, as its icon is.
class ItemMenuWidget final : public QMenu {
public:
    using QMenu::QMenu;
    static constexpr const char* dangerProperty = "danger";

protected:
    // The base class fills the option first; the red has to be written after it, or the menu's own
    // palette would replace it. All three text roles are set, matching the roles buildItemMenu
    // colours.
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        if (action->property(dangerProperty).toBool())
            for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
                option->palette.setColor(role, palette::danger);
    }
};

// Preset answers, empty in normal use. Each is taken with std::exchange, so it serves one question
// or menu and the next one is shown again.
std::optional<bool> nextConfirm;
std::optional<QString> nextMenuChoice;
QString lastWarningText;

} // namespace

// The text is recorded before the context is checked, so lastWarning() reports it even when there
// is no widget to show the bar on.
void warn(QWidget* context, bool english, const QString& ar, const QString& en) {
    lastWarningText = pick(english, ar, en);
    if (!context)
        return;
    NoticeBar::show(context, lastWarningText, NoticeTone::Warning, textDirection(english));
}

void warn(QWidget* context, bool english, const Bilingual& text) {
    warn(context, english, text.ar, text.en);
}

void confirmDelete(QWidget* parent, bool english, const QString& ar, const QString& en,
                   std::function<void(bool)> done) {
    if (nextConfirm) {
        const bool answer = *std::exchange(nextConfirm, std::nullopt);
        // Delivered from the event loop, so a caller sees confirmDelete return before done runs,
        // as it does with the real dialog.
        QTimer::singleShot(0, [done = std::move(done), answer] {
            if (done)
                done(answer);
        });
        return;
    }
    auto* dialog = new PaperDialog(parent, textDirection(english));
    dialog->setObjectName(QStringLiteral("confirmDeleteDialog"));
    dialog->setTitle(lineIconPixmap(LineIcon::Warning, palette::danger, 26),
                     pick(english, QStringLiteral("هل أنت متأكد؟"), QStringLiteral("Are you sure?")));
    QLabel* message = bodyText(pick(english, ar, en)); // names in quotes and line breaks are shown as they are
    message->setObjectName(QStringLiteral("confirmMessage"));
    message->setMinimumWidth(320);
    dialog->body()->addWidget(message);
    auto* no = plainButton(pick(english, QStringLiteral("لا، تراجع"), QStringLiteral("No, keep it")), dialog);
    no->setObjectName(QStringLiteral("confirmNo"));
    auto* yes = filledButton(pick(english, QStringLiteral("نعم، احذف"), QStringLiteral("Yes, delete")), palette::danger,
                             dialog);
    yes->setDefault(true);
    yes->setObjectName(QStringLiteral("confirmYes"));
    dialog->buttons()->addWidget(no);
    dialog->buttons()->addWidget(yes);
    QObject::connect(no, &QPushButton::clicked, dialog, &PaperDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &PaperDialog::accept);
    // Both buttons, Escape and a tap on the veil end in finished, so this one connection covers
    // every answer. An empty done is allowed.
    QObject::connect(dialog, &PaperDialog::finished, dialog, [done = std::move(done)](bool accepted) {
        if (done)
            done(accepted);
    });
    dialog->open();
    no->setFocus(); // the safe answer is the one Enter gives until the user moves
}

// Builds the frame once and lets a stored closure fill the box, now and again at each redraw. The
// title and buttons are outside the box, so a redraw leaves them alone.
void showEditDialog(QWidget* parent, bool english, FieldBuilder fields, SaveCallback save, const QString& titleAr,
                    const QString& titleEn, std::function<void()> closed) {
    auto* dialog = new PaperDialog(parent, textDirection(english));
    dialog->setObjectName(QStringLiteral("editDialog"));
    dialog->setTitle(lineIconPixmap(LineIcon::Edit, palette::brown, 24), pick(english, titleAr, titleEn));

    auto* box = new QWidget(dialog);
    box->setObjectName(QStringLiteral("editDialogBody"));
    box->setFixedWidth(400);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    dialog->body()->addWidget(box);

    // Rebuilding replaces the body made by the previous call of the builder.
    auto rebuild = std::make_shared<std::function<void()>>();
    *rebuild = [box, boxLayout, fields, weak = std::weak_ptr<std::function<void()>>(rebuild)] {
        // The old body goes first, so the box holds one body at a time. The closure holds itself
        // weakly: a strong pointer would form a cycle and it would never be freed.
        clearLayout(boxLayout);
        // The rebuild waits for the event loop because redraw is usually called from a signal of a
        // field in the very body being replaced. Once the closure has been released, lock() gives
        // null and a late redraw does nothing.
        const std::function<void()> redraw = [weak] {
            if (auto self = weak.lock())
                QTimer::singleShot(0, [self] { (*self)(); });
        };
        QWidget* made = fields ? fields(redraw) : nullptr;
        // A missing builder, or one that returns null, gives an empty body, so the layout is
        // always handed a real widget.
        if (!made)
            made = new QWidget;
        made->setParent(box);
        boxLayout->addWidget(made);
    };
    (*rebuild)();

    named(dialog->addCancelButton(english), QStringLiteral("editCancel"));
    auto* saveButton = named(
        dialog->addButton(filledButton(pick(english, QStringLiteral("حفظ التعديل"), QStringLiteral("Save Changes")),
                                       palette::brown, dialog)),
        QStringLiteral("editSave"));
    saveButton->setDefault(true);
    saveButton->setAutoDefault(false);
    // save runs while the dialog is still open, so it can show a warning over it; Refused then
    // simply skips accept. Without a save callback the button just closes the dialog.
    QObject::connect(saveButton, &QPushButton::clicked, dialog, [dialog, save] {
        if (!save || save(dialog) == SaveOutcome::Saved)
            dialog->accept();
    });
    // The rebuild closure lives as long as the dialog.
    QObject::connect(dialog, &PaperDialog::finished, dialog, [rebuild, closed = std::move(closed)](bool) {
        // The accepted flag is ignored: closed runs after saving and after cancelling alike.
        if (closed)
            closed();
    });
    dialog->open();
}

// Makes the entries from the fields that are set: without onEdit or onDelete that entry is left
// out. The value sits in each action's data, where showItemMenu reads it back; the note has none.
QMenu* buildItemMenu(QWidget* parent, bool english, const ItemMenu& menu) {
    auto* m = new ItemMenuWidget(parent);
    m->setObjectName(QStringLiteral("itemMenu"));
    m->setLayoutDirection(textDirection(english));
    // No text colour in the sheet: the entries read theirs from the palette (see ItemMenuWidget).
    QPalette colours = m->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        colours.setColor(role, palette::paperInk);
    // Must follow the loop above: setColor without a group writes every group, so in the other
    // order the disabled note would get the normal ink.
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        colours.setColor(QPalette::Disabled, role, palette::greyInk);
    m->setPalette(colours);
    m->setStyleSheet(paletteSheet(QStringLiteral("QMenu { background: @cream; border: 1px solid @menuBorder;"
                                                 " border-radius: 10px; padding: 6px; }"
                                                 "QMenu::item { padding: 8px 18px 8px 12px; border-radius: 6px; }"
                                                 "QMenu::item:selected { background: rgba(93,64,55,0.12); }")));
    if (menu.disabledNote) {
        QAction* note = m->addAction(*menu.disabledNote);
        note->setEnabled(false);
        note->setFont(sizedFont(m->font(), 12.5));
    }
    for (int i = 0; i < menu.extra.size(); ++i) {
        const MenuExtra& e = menu.extra[i];
        QAction* a = m->addAction(e.icon, e.label);
        // The value is the position in menu.extra, so it must be resolved against the same list:
        // the third extra gets "extra_2".
        a->setData(QStringLiteral("extra_%1").arg(i));
        a->setFont(sizedFont(m->font(), 14, QFont::DemiBold));
    }
    if (menu.onEdit) {
        QAction* a = m->addAction(lineIconIcon(LineIcon::Edit, palette::brown, 18),
                                  pick(english, QStringLiteral("تعديل"), QStringLiteral("Edit")));
        a->setData(QStringLiteral("edit"));
    }
    if (menu.onDelete) {
        QAction* a = m->addAction(lineIconIcon(LineIcon::Delete, palette::danger, 18),
                                  pick(english, QStringLiteral("حذف"), QStringLiteral("Delete")));
        a->setData(QStringLiteral("delete"));
        a->setObjectName(QStringLiteral("deleteAction"));
        // Read by ItemMenuWidget::initStyleOption, which turns this entry's text red.
        a->setProperty(ItemMenuWidget::dangerProperty, true);
    }
    return m;
}

// Finds the callback for a value and copies it, so the caller's menu need not outlive this call.
// An empty or unknown value leaves action empty, and done still runs.
void runMenuChoice(const ItemMenu& menu, const QString& value, std::function<void()> done) {
    std::function<void()> action;
    if (value == QLatin1String("edit"))
        action = menu.onEdit;
    else if (value == QLatin1String("delete"))
        action = menu.onDelete;
    else if (value.startsWith(QLatin1String("extra_"))) {
        bool ok = false;
        // The prefix is six characters long, so "extra_2" leaves "2". Text that is not a number, a
        // negative index or one past the end selects nothing.
        const int index = value.mid(6).toInt(&ok);
        if (ok && index >= 0 && index < menu.extra.size())
            action = menu.extra[index].action;
    }
    // Deferred: the menu is gone before the action opens a dialog of its own.
    QTimer::singleShot(0, [action = std::move(action), done = std::move(done)] {
        if (action)
            action();
        if (done)
            done();
    });
}

// Shows the menu and returns at once. The choice is passed to runMenuChoice after the menu hides,
// whether or not an entry was picked.
void showItemMenu(QWidget* parent, bool english, const QPoint& globalPos, ItemMenu menu, std::function<void()> done) {
    if (nextMenuChoice) {
        runMenuChoice(menu, *std::exchange(nextMenuChoice, std::nullopt), std::move(done));
        return;
    }
    QMenu* m = buildItemMenu(parent, english, menu);
    m->setAttribute(Qt::WA_DeleteOnClose);
    // Shared by the two handlers and the timer, so the choice can still be read when the menu is
    // already deleted. It stays empty when nothing is picked.
    auto chosen = std::make_shared<QString>();
    QObject::connect(m, &QMenu::triggered, m, [chosen](QAction* a) { *chosen = a->data().toString(); });
    // Mutable so that menu and done can be moved on into the timer; this handler gives them away
    // the first time the menu hides.
    QObject::connect(m, &QMenu::aboutToHide, m, [chosen, menu = std::move(menu), done = std::move(done)]() mutable {
        // aboutToHide comes before triggered; wait for the event loop so the choice is known.
        QTimer::singleShot(0, [chosen, menu = std::move(menu), done = std::move(done)]() mutable {
            runMenuChoice(menu, *chosen, std::move(done));
        });
    });
    m->popup(globalPos);
}

namespace testing {
// Replaces an answer not yet used. The next confirmDelete takes it, whatever its message.
void setNextConfirmAnswer(bool yes) {
    nextConfirm = yes;
}
void setNextMenuChoice(const QString& value) {
    nextMenuChoice = value;
}
QString lastWarning() {
    return lastWarningText;
}
// Clears the recorded text alone; preset answers still waiting stay in place.
void clearWarnings() {
    lastWarningText.clear();
}
} // namespace testing

} // namespace dialogs
