#pragma once

#include "account/ui/account_icons.h"

#include <QPushButton>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace wallet::ui {
class Spinner;
}

// The controls of the account form and dialogs: an outlined white field with its label, leading icon and
// help line; the dark-brown main button that shows a ring while a call runs; text buttons; the red error line.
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
    MainButton(const QString& text, QWidget* parent = nullptr, const QColor& color = QColor(0x5D, 0x40, 0x37));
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

QPushButton* outlinedButton(const QString& text, QWidget* parent, int height = MainButton::kHeight);
QPushButton* textButton(const QString& text, QWidget* parent, const QColor& color = QColor(0x5D, 0x40, 0x37));
QLabel* errorLine(QWidget* parent);
// Lets through at most 40 characters of display name (code points, so a letter outside the basic plane counts
// once), without a counter.
void limitToDisplayName(QLineEdit* edit);
QLabel* titleLabel(const QString& text, double pixelSize, QWidget* parent);
QLabel* bodyLabel(const QString& text, QWidget* parent, const QColor& color = QColor(0x5A, 0x4E, 0x46));

} // namespace account::ui
