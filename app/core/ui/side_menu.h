#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QPropertyAnimation;
class QLabel;

// The side menu: slides in from the left edge over the screen, contents in the language's direction.
class SideMenu final : public QWidget {
    Q_OBJECT
public:
    enum class Entry { Planner, Wallet, Language, Settings, MyAccount, Trash, SignOut, SignUp, SignIn, Quit };
    Q_ENUM(Entry)

    struct Account {
        QString displayName;
        QString username;
    };

    static constexpr int panelWidth = 304;
    static constexpr int slideMs = 220;

    // The menu covers the given screen widget.
    explicit SideMenu(QWidget* screen);

    void setEnglish(bool english);
    // Signed in with this account, or not signed in (nullopt).
    void setAccount(std::optional<Account> account);

    void open();
    // Closes (slides out); animate false hides at once.
    void close(bool animate = true);
    bool isOpen() const { return open_; }

    // The visible entries, for tests: the title text of each choosable row in order.
    QStringList entryTitles() const;
    // Chooses an entry as a click would.
    void choose(Entry entry);

signals:
    // Emitted after the menu started closing (except Quit, which leaves it open).
    void entryChosen(SideMenu::Entry entry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void makeRows();
    void fitToScreen();

    QWidget* panel_;
    QVBoxLayout* panelLayout_;
    QPropertyAnimation* slide_;
    bool english_ = false;
    bool open_ = false;
    bool rowsStale_ = true; // the rows do not show the language and account set last
    std::optional<Account> account_;
};
