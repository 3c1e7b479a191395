#pragma once

#include "core/bilingual.h"

#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QMenu;
class QWidget;

// The four interaction helpers shared by the planner and the wallet: a warning bar, a delete confirmation,
// an edit-dialog frame and an item menu. All take the interface language and lay their contents out in its
// direction. None of them blocks: results arrive through callbacks once the user has answered.
namespace dialogs {

// A short message bar at the bottom of the context's window with a red accent. Nothing else happens: an open
// dialog stays open with what the user typed.
void warn(QWidget* context, bool english, const QString& ar, const QString& en);
void warn(QWidget* context, bool english, const Bilingual& text);

// "Are you sure?" with the caller's message. done(true) only for "Yes, delete"; "No, keep it", Escape and a
// tap outside the dialog give done(false).
void confirmDelete(QWidget* parent, bool english, const QString& ar, const QString& en, std::function<void(bool)> done);

// The edit dialog. The field builder makes the body (shown in a box 400 wide); it is called again, replacing
// the body, whenever the callback it is given is called (keep field values outside the widgets for that).
// "Save Changes" calls save with the dialog as context: Saved closes the dialog, Refused keeps it open with
// everything typed (the callback shows its own warning first). "Cancel" closes and changes nothing.
enum class SaveOutcome { Saved, Refused };
using FieldBuilder = std::function<QWidget*(const std::function<void()>& redraw)>;
using SaveCallback = std::function<SaveOutcome(QWidget* dialogContext)>;
void showEditDialog(QWidget* parent, bool english, FieldBuilder fields, SaveCallback save, const QString& titleAr,
                    const QString& titleEn, std::function<void()> closed = {});

struct MenuExtra {
    QString label;
    QIcon icon;
    std::function<void()> action;
};
struct ItemMenu {
    std::function<void()> onEdit;
    std::function<void()> onDelete;
    QList<MenuExtra> extra;
    std::optional<QString> disabledNote;
};
// The item menu at a global position: the note (not choosable), the extras, "Edit", "Delete". The chosen action
// starts after the menu has closed, so it may open its own dialog; closing without a choice runs nothing.
// done runs after the chosen action was started (or at once when nothing was chosen).
void showItemMenu(QWidget* parent, bool english, const QPoint& globalPos, ItemMenu menu,
                  std::function<void()> done = {});
// The menu itself, not shown: each choosable entry carries its value ("edit", "delete", "extra_<index>").
QMenu* buildItemMenu(QWidget* parent, bool english, const ItemMenu& menu);
// Runs the action for a chosen value, after the current event (deferred).
void runMenuChoice(const ItemMenu& menu, const QString& value, std::function<void()> done = {});

// Test hooks: answer the next question without showing anything, and read what was warned.
namespace testing {
void setNextConfirmAnswer(bool yes);
// The value the next item menu closes with ("" = closed without a choice).
void setNextMenuChoice(const QString& value);
QString lastWarning();
void clearWarnings();
} // namespace testing

} // namespace dialogs
