/*
 * Both timers lead to checkNow, which hands a found version to the offer callback unless it equals
 * the last one offered.
 */
#include "updates/update_checks.h"

#include <QPointer>
#include <QTimer>

namespace updates {

UpdateChecks::UpdateChecks(Check check, Offer offer, QObject* parent)
    : QObject(parent), check_(std::move(check)), offer_(std::move(offer)), first_(new QTimer(this)),
      repeat_(new QTimer(this)) {
    first_->setSingleShot(true);
    first_->setInterval(kFirstCheckMs);
    repeat_->setInterval(kRepeatMs);
    connect(first_, &QTimer::timeout, this, [this] { checkNow(); });
    connect(repeat_, &QTimer::timeout, this, [this] { checkNow(); });
}

void UpdateChecks::start() {
    first_->start();
    repeat_->start();
}

void UpdateChecks::stop() {
    first_->stop();
    repeat_->stop();
}

QCoro::Task<void> UpdateChecks::checkNow() {
    // The object may be destroyed while the check is awaited; self is then null and no member may
    // be touched.
    QPointer<UpdateChecks> self = this;
    const std::optional<UpdateInfo> found = co_await check_();
    if (!self || !found || found->version == lastOffered_)
        co_return;
    // Recorded before the callback, so an installFailed() called from within offer_ is not
    // overwritten.
    lastOffered_ = found->version;
    if (offer_)
        offer_(*found);
}

} // namespace updates
