#pragma once

#include "account/ui/account_icons.h"
#include "core/ui/palette.h"

#include <QPushButton>
#include <QWidget>

class QLabel;
class QLineEdit;
class PaperDialog;

namespace wallet::ui {
class Spinner;
}

// The controls of the account form and dialogs that the kit does not have: an outlined white field with its label,
// leading icon and help line; the dark-brown main button that shows a ring while a call runs; the red error line.
// Text buttons, outlined buttons and body texts come from the kit (core/ui/buttons.h, fields.h).
namespace account::ui {

class AccountField final : public QWidget {
    Q_OBJECT
public:
    AccountField(AccountIcon icon, const QString& label, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }
    QString text() const;
    void setLabel(const QString& label);
    // The line under the field; empty hides it.
    void setHelp(const QString& help);
    // Large bold centred digits with wide spacing, for authenticator codes.
    void useCodeLook(double pixelSize);

private:
    QLabel* label_;
    QLineEdit* edit_;
    QLabel* help_;
};

class MainButton final : public QPushButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    MainButton(const QString& text, QWidget* parent = nullptr, const QColor& color = palette::brown);
    // Disabled, the label replaced by a small white ring.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    void setText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString label_;
    bool busy_ = false;
    wallet::ui::Spinner* ring_;
};

// The red line under a main button that says what went wrong; hidden while empty.
QLabel* errorLine(QWidget* parent);
// Lets through at most 40 characters of display name (code points, so a letter outside the basic plane counts
// once), without a counter.
void limitToDisplayName(QLineEdit* edit);
QLabel* titleLabel(const QString& text, double pixelSize, QWidget* parent);
// Gives a paper dialog the given card width: the body asks for that width less the card's margins, and the card
// grows no wider.
void setCardWidth(PaperDialog* dialog, int width);

// A wrapped body text (the kit's) in another ink, such as the faded ink of notes.
QLabel* inkedText(const QString& text, const QColor& ink, QWidget* parent);

} // namespace account::ui
