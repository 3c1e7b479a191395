/*
 * Carries an update from the scheduled check through the offer to the installation. UpdateChecks
 * calls offer when it has a version to show, and a yes there starts install, a coroutine that
 * hands its steps to updates::installUpdate and waits. The screen may close during that wait, so
 * whatever runs afterwards goes through guarded pointers.
 */
#include "shell/ui/screen_updates.h"

#include "core/deployment.h"
#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "shell/ui/frame_hooks.h"
#include "shell/ui/tarnwick_screen.h"
#include "shell/ui/update_dialogs.h"
#include "sync/velmora_sync.h"
#include "updates/update_check.h"
#include "updates/update_error.h"
#include "updates/update_texts.h"
#include "window/window_control.h"

#include <QDir>

ScreenUpdates::ScreenUpdates(QWidget* screen, TarnwickScreenState& state, updates::UpdateChecks::Check check)
    : QObject(screen), folder(QDir::tempPath()), signer(deployment::installerSigner()), screen_(screen), state_(state) {
    checks_ = new updates::UpdateChecks(
        std::move(check), [this](const UpdateInfo& info) { offer(info); }, this);
}

UpdateProgressDialog* ScreenUpdates::progressDialog() const {
    return progress_;
}

void ScreenUpdates::offer(const UpdateInfo& info) {
    if (!screen_)
        return;
    auto* dialog = new UpdateOfferDialog(screen_, info, state_.isEnglish());
    // The handler keeps its own copy of info, because the answer can come after offer has returned
    // and its reference has ended.
    connect(dialog, &PaperDialog::finished, this, [this, info](bool yes) {
        if (yes && screen_)
            install(info);
    });
    dialog->open();
}

// Takes info by value so that the coroutine owns it across the wait.
QCoro::Task<void> ScreenUpdates::install(UpdateInfo info) {
    QPointer<ScreenUpdates> self = this;
    // Read before the wait: the failure notice then needs no access to the state, which may be
    // gone.
    const bool english = state_.isEnglish();
    progress_ = new UpdateProgressDialog(screen_, english);
    progress_->open();
    QPointer<UpdateProgressDialog> progress = progress_;
    QPointer<TarnwickScreenState> state = &state_;

    updates::InstallSteps steps;
    steps.folder = folder;
    steps.signer = signer;
    steps.progress = [progress](double fraction) {
        if (progress)
            progress->setFraction(fraction);
    };
    steps.save = [state] {
        if (state)
            state->persist();
    };
    // Without a sync engine this step stays unset.
    if (appSync)
        steps.sync = [] { return appSync->sync(); };
    steps.quit = [] { WindowControl::call("quit"); };

    bool failed = false;
    try {
        co_await updates::installUpdate(info, steps);
    } catch (const std::exception& e) {
        failed = true;
        qWarning().noquote() << QStringLiteral("Update failed: ") + QString::fromUtf8(e.what());
    }
    if (progress)
        progress->done(!failed); // on success the host is quitting; without a host the dialog must not stay
    // The self check must come before any member is read, since this object may have been
    // destroyed during the wait.
    if (!failed || !self || !self->screen_)
        co_return;
    self->checks_->installFailed();
    NoticeBar::show(self->screen_, updates::texts::failure().in(english), NoticeTone::Failure, textDirection(english));
}

void installUpdateFrameHook() {
    FrameHooks& hooks = FrameHooks::instance();
    // The earlier started hook is kept and runs first, so installing this one does not displace
    // it.
    auto previous = hooks.started;
    hooks.started = [previous](TarnwickScreen& screen) {
        if (previous)
            previous(screen);
        // The screen is the parent and deletes this object, so no pointer to it is kept here.
        auto* updates = new ScreenUpdates(&screen, screen.state(), [] { return updates::checkForUpdate(); });
        updates->checks().start();
    };
}
