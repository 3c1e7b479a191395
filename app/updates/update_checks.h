#pragma once

#include "updates/update_info.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QTimer;

namespace updates {

// When the running program looks for updates, and which version it has offered: one check 8 seconds after the
// start, then one every 6 hours. A version is offered at most once per run; a failed installation forgets it,
// so the next check offers it again. The screen owns one and lets it go with itself.
class UpdateChecks final : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstCheckMs = 8'000;
    static constexpr int kRepeatMs = 21'600'000;

    using Check = std::function<QCoro::Task<std::optional<UpdateInfo>>()>;
    using Offer = std::function<void(const UpdateInfo&)>;

    // check finds an offer (checkForUpdate in the program); offer shows it to the user.
    UpdateChecks(Check check, Offer offer, QObject* parent = nullptr);

    // Starts the two timers.
    void start();
    void stop();
    QTimer* firstTimer() const { return first_; }
    QTimer* repeatTimer() const { return repeat_; }

    // One check: offers what it finds unless that version was offered already. Completes after the offer was
    // handed on (or nothing was found).
    QCoro::Task<void> checkNow();

    // The installation of the offered version failed: offer it again at the next check.
    void installFailed() { lastOffered_.reset(); }
    const std::optional<QString>& lastOffered() const { return lastOffered_; }

private:
    Check check_;
    Offer offer_;
    QTimer* first_;
    QTimer* repeat_;
    std::optional<QString> lastOffered_;
};

} // namespace updates
