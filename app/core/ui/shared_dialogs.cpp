#include "core/ui/shared_dialogs.h"

#include "core/ui/line_icons.h"
#include "core/ui/paper_dialog.h"
#include "core/ui/paper_theme.h"
#include "core/ui/ui_metrics.h"
#include "core/ui/warning_bar.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace dialogs {
namespace {

std::optional<bool> nextConfirm;
std::optional<QString> nextMenuChoice;
QString lastWarningText;

QString pick(bool english, const QString& ar, const QString& en) {
    return english ? en : ar;
}

QPushButton* plainButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #5D4037; border: none;"
                                    " padding: 8px 16px; font-weight: 600; font-size: 14px; border-radius: 8px; }"
                                    "QPushButton:hover, QPushButton:focus { background: rgba(93,64,55,0.10); }"));
    return b;
}

QPushButton* filledButton(const QString& text, const QColor& color, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; padding: 8px 18px;"
                                    " font-weight: 700; font-size: 14px; border-radius: 10px; }"
                                    "QPushButton:hover, QPushButton:focus { background: %2; }")
                         .arg(color.name(), color.darker(115).name()));
    b->setDefault(true);
    return b;
}

} // namespace

void warn(QWidget* context, bool english, const QString& ar, const QString& en) {
    lastWarningText = pick(english, ar, en);
    if (!context)
        return;
    WarningBar::show(context, lastWarningText, english ? Qt::LeftToRight : Qt::RightToLeft);
}

void confirmDelete(QWidget* parent, bool english, const QString& ar, const QString& en,
                   std::function<void(bool)> done) {
    if (nextConfirm) {
        const bool answer = *std::exchange(nextConfirm, std::nullopt);
        QTimer::singleShot(0, [done = std::move(done), answer] {
            if (done)
                done(answer);
        });
        return;
    }
    auto* dialog = new PaperDialog(parent, english ? Qt::LeftToRight : Qt::RightToLeft);
    dialog->setObjectName(QStringLiteral("confirmDeleteDialog"));
    dialog->setTitle(lineIconPixmap(LineIcon::Warning, palette::danger, 26),
                     pick(english, QStringLiteral("هل أنت متأكد؟"), QStringLiteral("Are you sure?")));
    auto* message = new QLabel(pick(english, ar, en));
    message->setObjectName(QStringLiteral("confirmMessage"));
    message->setTextFormat(Qt::PlainText); // names in quotes and line breaks are shown as they are
    message->setWordWrap(true);
    message->setFont(sizedFont(message->font(), 15));
    message->setStyleSheet(QStringLiteral("color: #3E3530;"));
    message->setMinimumWidth(320);
    dialog->body()->addWidget(message);
    auto* no = plainButton(pick(english, QStringLiteral("لا، تراجع"), QStringLiteral("No, keep it")), dialog);
    no->setObjectName(QStringLiteral("confirmNo"));
    auto* yes = filledButton(pick(english, QStringLiteral("نعم، احذف"), QStringLiteral("Yes, delete")), palette::danger,
                             dialog);
    yes->setObjectName(QStringLiteral("confirmYes"));
    dialog->buttons()->addWidget(no);
    dialog->buttons()->addWidget(yes);
    QObject::connect(no, &QPushButton::clicked, dialog, &PaperDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &PaperDialog::accept);
    QObject::connect(dialog, &PaperDialog::finished, dialog, [done = std::move(done)](bool accepted) {
        if (done)
            done(accepted);
    });
    dialog->open();
    no->setFocus(); // the safe answer is the one Enter gives until the user moves
}

void showEditDialog(QWidget* parent, bool english, FieldBuilder fields, SaveCallback save, const QString& titleAr,
                    const QString& titleEn, std::function<void()> closed) {
    auto* dialog = new PaperDialog(parent, english ? Qt::LeftToRight : Qt::RightToLeft);
    dialog->setObjectName(QStringLiteral("editDialog"));
    dialog->setTitle(lineIconPixmap(LineIcon::Edit, palette::brown, 24), pick(english, titleAr, titleEn));

    auto* box = new QWidget(dialog);
    box->setObjectName(QStringLiteral("editDialogBody"));
    box->setFixedWidth(400);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    dialog->body()->addWidget(box);

    // Rebuilding replaces the body made by the previous call of the builder.
    auto current = std::make_shared<QPointer<QWidget>>();
    auto rebuild = std::make_shared<std::function<void()>>();
    *rebuild = [box, boxLayout, current, fields, weak = std::weak_ptr<std::function<void()>>(rebuild)] {
        if (*current)
            (*current)->deleteLater();
        const std::function<void()> redraw = [weak] {
            if (auto self = weak.lock())
                QTimer::singleShot(0, [self] { (*self)(); });
        };
        QWidget* made = fields ? fields(redraw) : nullptr;
        if (!made)
            made = new QWidget;
        made->setParent(box);
        boxLayout->addWidget(made);
        *current = made;
    };
    (*rebuild)();

    auto* cancel = plainButton(pick(english, QStringLiteral("إلغاء"), QStringLiteral("Cancel")), dialog);
    cancel->setObjectName(QStringLiteral("editCancel"));
    auto* saveButton = filledButton(pick(english, QStringLiteral("حفظ التعديل"), QStringLiteral("Save Changes")),
                                    palette::brown, dialog);
    saveButton->setObjectName(QStringLiteral("editSave"));
    saveButton->setAutoDefault(false);
    dialog->buttons()->addWidget(cancel);
    dialog->buttons()->addWidget(saveButton);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &PaperDialog::reject);
    QObject::connect(saveButton, &QPushButton::clicked, dialog, [dialog, save] {
        if (!save || save(dialog) == SaveOutcome::Saved)
            dialog->accept();
    });
    // The rebuild closure lives as long as the dialog.
    QObject::connect(dialog, &PaperDialog::finished, dialog, [rebuild, closed = std::move(closed)](bool) {
        if (closed)
            closed();
    });
    dialog->open();
}

QMenu* buildItemMenu(QWidget* parent, bool english, const ItemMenu& menu) {
    auto* m = new QMenu(parent);
    m->setObjectName(QStringLiteral("itemMenu"));
    m->setLayoutDirection(english ? Qt::LeftToRight : Qt::RightToLeft);
    m->setStyleSheet(QStringLiteral("QMenu { background: #FAF6EE; border: 1px solid #D7CCC0; border-radius: 10px;"
                                    " padding: 6px; }"
                                    "QMenu::item { padding: 8px 18px 8px 12px; border-radius: 6px; color: #2C2520; }"
                                    "QMenu::item:selected { background: rgba(93,64,55,0.12); }"
                                    "QMenu::item:disabled { color: #8A8078; }"));
    if (menu.disabledNote) {
        QAction* note = m->addAction(*menu.disabledNote);
        note->setEnabled(false);
        note->setFont(sizedFont(m->font(), 12.5));
    }
    for (int i = 0; i < menu.extra.size(); ++i) {
        const MenuExtra& e = menu.extra[i];
        QAction* a = m->addAction(e.icon, e.label);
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
    }
    return m;
}

void runMenuChoice(const ItemMenu& menu, const QString& value, std::function<void()> done) {
    std::function<void()> action;
    if (value == QLatin1String("edit"))
        action = menu.onEdit;
    else if (value == QLatin1String("delete"))
        action = menu.onDelete;
    else if (value.startsWith(QLatin1String("extra_"))) {
        bool ok = false;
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

void showItemMenu(QWidget* parent, bool english, const QPoint& globalPos, ItemMenu menu, std::function<void()> done) {
    if (nextMenuChoice) {
        runMenuChoice(menu, *std::exchange(nextMenuChoice, std::nullopt), std::move(done));
        return;
    }
    QMenu* m = buildItemMenu(parent, english, menu);
    m->setAttribute(Qt::WA_DeleteOnClose);
    auto chosen = std::make_shared<QString>();
    QObject::connect(m, &QMenu::triggered, m, [chosen](QAction* a) { *chosen = a->data().toString(); });
    QObject::connect(m, &QMenu::aboutToHide, m, [chosen, menu = std::move(menu), done = std::move(done)]() mutable {
        // aboutToHide comes before triggered; wait for the event loop so the choice is known.
        QTimer::singleShot(0, [chosen, menu = std::move(menu), done = std::move(done)]() mutable {
            runMenuChoice(menu, *chosen, std::move(done));
        });
    });
    m->popup(globalPos);
}

namespace testing {
void setNextConfirmAnswer(bool yes) {
    nextConfirm = yes;
}
void setNextMenuChoice(const QString& value) {
    nextMenuChoice = value;
}
QString lastWarning() {
    return lastWarningText;
}
void clearWarnings() {
    lastWarningText.clear();
}
} // namespace testing

} // namespace dialogs
