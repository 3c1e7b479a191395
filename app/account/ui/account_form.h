#pragma once

#include "account/account_rules.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class VelmoraSync;

namespace account::ui {

class AccountField;
class MainButton;

// The account form of the welcome screen and of the account dialog: sign-up in two steps (name and username,
// then the authenticator's QR code, setup key and first code), sign-in, and after a sign-in on a device that
// already holds notebook data the question whether to merge it or set it aside. It talks to the server through
// the sync engine and ends with finished(outcome); the back action (when given) leaves it without one.
class AccountForm final : public QWidget {
    Q_OBJECT
public:
    enum class View { DeviceData, SignupStart, SignIn, SignupCode };

    // deviceHasData answers whether the notebook holds anything the user made (asked after a sign-in).
    AccountForm(bool english, bool signup, VelmoraSync* sync, std::function<bool()> deviceHasData,
                QWidget* parent = nullptr);

    void setBackAction(std::function<void()> back);

    View view() const;
    bool isBusy() const { return busy_; }
    std::optional<QString> error() const { return error_; }
    AccountField* usernameField() const { return username_; }
    AccountField* displayNameField() const { return displayName_; }
    AccountField* codeField() const { return code_; }
    MainButton* mainButton() const { return main_; }
    QPushButton* switchLink() const { return switch_; }
    QPushButton* backButton() const { return back_; }
    // View A's second answer (set the device's data aside); null in the other views.
    QPushButton* leaveButton() const { return leave_; }
    // The setup key as shown (grouped) and the QR image, in view D.
    QString shownSetupKey() const;
    QPixmap qrImage() const;
    QPushButton* copyKeyButton() const { return copy_; }

signals:
    void finished(account::AuthOutcome outcome);

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Action { StartSignup, FinishSignup, Login };
    QCoro::Task<> run(Action action);
    static QCoro::Task<> perform(QPointer<AccountForm> self, Action action);
    void onMain();
    void onReturn(AccountField* field);
    void flipMode();
    void render();
    void buildView();
    QWidget* setupKeyBlock();
    void copySetupKey();
    QString t(const char* ar, const char* en) const;

    bool english_;
    bool signup_;
    QPointer<VelmoraSync> sync_;
    std::function<bool()> deviceHasData_;
    std::function<void()> backAction_;
    std::optional<Json> enroll_;
    bool askLocalData_ = false;
    bool busy_ = false;
    std::optional<QString> error_;
    std::optional<View> builtView_;

    QVBoxLayout* column_;
    QWidget* viewBox_ = nullptr;
    AccountField* displayName_;
    AccountField* username_;
    AccountField* code_;
    MainButton* main_;
    QPushButton* leave_ = nullptr;
    QLabel* errorLine_;
    QWidget* links_;
    QPushButton* switch_;
    QPushButton* back_;
    QLabel* setupKey_ = nullptr;
    QLabel* qr_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPointer<QWidget> focusTarget_;
};

} // namespace account::ui
