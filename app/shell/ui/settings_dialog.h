#pragma once

#include "core/ui/paper_dialog.h"

#include <functional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class SwitchButton;
class TarnwickScreenState;

// What the settings dialog asks of the rest of the program.
struct SettingsDialogLinks {
    // Whether an account is signed in (the delete button shows only then).
    std::function<bool()> signedIn;
    // Opens the delete-account dialog (after the settings dialog has closed).
    std::function<void()> deleteAccount;
    // Tells the host to write or remove its start-with-the-system entry.
    std::function<void(bool on)> setAutoStart;
};

// The preferences of the notebook in one dialog: language, first day of the week, paper theme, default currency
// (which converts the main account), start with the system and the AI assistant with its provider and personal key.
// Every change is saved at once through the screen's state; the dialog keeps no state of its own and shows the
// state's fields again whenever the state changes. The personal key lives only in the screen state's memory.
class SettingsDialog final : public PaperDialog {
    Q_OBJECT
public:
    static constexpr int columnWidth = 450;

    SettingsDialog(QWidget* host, TarnwickScreenState& state, SettingsDialogLinks links);

    // The controls, for tests.
    QButtonGroup* languageButtons() const { return language_; }
    QButtonGroup* weekButtons() const { return week_; }
    QButtonGroup* paperChips() const { return paper_; }
    QComboBox* currencyPicker() const { return currency_; }
    SwitchButton* autoStartSwitch() const { return autoStart_; }
    SwitchButton* aiSwitch() const { return ai_; }
    QWidget* aiSection() const { return aiSection_; }
    QComboBox* providerPicker() const { return provider_; }
    QLineEdit* keyField() const { return key_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* closeButton() const { return close_; }

private:
    void build();
    void refresh();
    void chooseCurrency(int index);

    TarnwickScreenState& state_;
    SettingsDialogLinks links_;
    QLabel* languageLabel_;
    QButtonGroup* language_;
    QLabel* weekLabel_;
    QButtonGroup* week_;
    QLabel* paperLabel_;
    QButtonGroup* paper_;
    QLabel* currencyLabel_;
    QComboBox* currency_;
    QLabel* autoStartLabel_;
    SwitchButton* autoStart_;
    QLabel* aiLabel_;
    SwitchButton* ai_;
    QLabel* aiNote_;
    QWidget* aiSection_;
    QLabel* providerLabel_;
    QComboBox* provider_;
    QLabel* keyLabel_;
    QLineEdit* key_;
    QPushButton* delete_;
    QPushButton* close_;
    bool refreshing_ = false;
};

// Opens the settings dialog over the screen's window and returns at once. A stored provider that is not one of the
// three known names is set back to "Gemini (Google)" first.
SettingsDialog* openSettingsDialog(QWidget* host, TarnwickScreenState& state, SettingsDialogLinks links);
