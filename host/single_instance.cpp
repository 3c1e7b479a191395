/*
 * Joins the instance lock to the show channel: claim() settles who is first, and listening and
 * asking use the same channel name.
 */
#include "single_instance.h"

#include "platform/show_channel.h"
#include "platform/single_instance_lock.h"

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    lock_ = SingleInstanceLock::acquire();
    return lock_ != nullptr;
}

void SingleInstance::listen() {
    channel_ = ShowChannel::listen(SingleInstanceLock::showChannelName(), [this] { emit showRequested(); });
}

bool SingleInstance::askRunningInstanceToShow(int timeoutMs) {
    // Granted before asking, because the running instance may raise its window as soon as the
    // request arrives.
    SingleInstanceLock::allowOtherInstanceToComeForward();
    return ShowChannel::ask(SingleInstanceLock::showChannelName(), timeoutMs);
}
