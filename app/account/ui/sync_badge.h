#pragma once

#include <QPointer>
#include <QToolButton>

#include <functional>

class VelmoraSync;

namespace account::ui {

// The sync badge in the notebook's header. Without an account: a faint crossed-out cloud that opens sign-up.
// Signed in: the engine's status (green cloud with a tick, blue arrows, orange crossed-out cloud, red error),
// with its tooltip; a click starts a pass.
class SyncBadge final : public QToolButton {
    Q_OBJECT
public:
    enum class Look { NoAccount, Synced, Syncing, Offline, Failed };

    SyncBadge(VelmoraSync& sync, std::function<bool()> english, std::function<void()> openSignup,
              QWidget* parent = nullptr);

    // The header's text colour, for the badge without an account.
    void setInk(const QColor& ink);
    // Reads the engine again (status, signed in, username) and the language.
    void refresh();
    Look look() const { return look_; }

private:
    void onClick();

    QPointer<VelmoraSync> sync_;
    std::function<bool()> english_;
    std::function<void()> openSignup_;
    QColor ink_{0x2C, 0x25, 0x20};
    Look look_ = Look::NoAccount;
};

} // namespace account::ui
