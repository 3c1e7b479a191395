#pragma once

#include "account/account_rules.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace account::ui {

class AccountForm;

// The first screen of a device where no choice was made yet, and the screen after sign-out or account
// deletion (VelmoraWelcomeScreen): its own title strip with the window buttons, and a card with the brand
// panel on the left and, on the right, the choices (create an account, sign in, use without an account) or the
// account form in their place. The language button switches the language of the screen only; the choice
// opens the notebook in it.
class VelmoraWelcomeScreen final : public QWidget {
    Q_OBJECT
public:
    enum class View { Choices, Signup, Login };
    static constexpr int kStripHeight = 40;
    static constexpr int kCardWidth = 880;
    static constexpr int kCardMinHeight = 560;

    explicit VelmoraWelcomeScreen(bool english, QWidget* parent = nullptr);

    bool isEnglish() const { return en_; }
    View view() const { return view_; }
    void setView(View view);
    void toggleLanguage();
    AccountForm* form() const { return form_; }
    QPushButton* languageButton() const { return language_; }
    QWidget* card() const { return card_; }
    QWidget* brandPanel() const { return brand_; }
    QWidget* contentPane() const { return content_; }
    // The three choice buttons (null while the form is shown).
    QPushButton* signupChoice() const { return signupChoice_; }
    QPushButton* loginChoice() const { return loginChoice_; }
    QPushButton* guestChoice() const { return guestChoice_; }
    QToolButton* minimizeButton() const { return minimize_; }
    QToolButton* maximizeButton() const { return maximize_; }
    QToolButton* closeButton() const { return close_; }
    // The maximise button shows "restore" while the window is maximised.
    void setMaximized(bool maximized);

signals:
    // What the title strip asks of the window (the window bridge carries it to the host).
    void minimizeRequested();
    void maximizeToggled();
    // Hide to the tray without the first-time balloon.
    void hideToTrayRequested();
    void dragRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void done(AuthOutcome outcome);
    void rebuild();
    void buildBrand();
    void buildContent();
    void applyStripTexts();
    QString t(const char* ar, const char* en) const;

    bool en_;
    bool maximized_ = false;
    View view_ = View::Choices;
    bool pressed_ = false;
    QPoint pressPos_;
    QWidget* card_;
    QWidget* brand_;
    QWidget* content_;
    QHBoxLayout* cardRow_;
    AccountForm* form_ = nullptr;
    QPushButton* language_ = nullptr;
    QPushButton* signupChoice_ = nullptr;
    QPushButton* loginChoice_ = nullptr;
    QPushButton* guestChoice_ = nullptr;
    QToolButton* minimize_ = nullptr;
    QToolButton* maximize_ = nullptr;
    QToolButton* close_ = nullptr;
};

} // namespace account::ui
