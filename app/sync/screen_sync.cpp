#include "sync/screen_sync.h"

#include "core/app_storage.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "core/state_persistence.h"
#include "sync/apply_remote.h"
#include "sync/auth_error_text.h"
#include "sync/velmora_sync.h"

#include <QTimer>

namespace {
constexpr int kSignedOutNoticeMs = 8000;
constexpr int kErrorNoticeMs = 5000;
} // namespace

ScreenSync::ScreenSync(Screen screen, VelmoraSync& sync, Views views, QObject* parent)
    : QObject(parent), screen_(std::move(screen)), sync_(&sync), views_(std::move(views)) {
    sync.localRecords = [this] { return records_.records(*screen_.data); };
    sync.applyRemote = [this](const SyncRecord& r) { return applyRemote(r); };
    sync.mergeRemote = [this](const SyncRecord& r) { return mergeRemote(r); };
    sync.onSignedOutRemotely = [this] { onSignedOutRemotely(); };
    sync.saveDocument = [this] { return saveDocument(); };
    sync.callbacksOwner = this;
    revisionListener_ = connect(&sync, &VelmoraSync::conflictRevisionChanged, this, [this] { showNextConflict(); });

    tick_ = new QTimer(this);
    tick_->setInterval(kTickMs);
    connect(tick_, &QTimer::timeout, this, [this] {
        if (sync_)
            sync_->sync();
    });
    tick_->start();
    sync.sync();
    [](QPointer<ScreenSync> self, QPointer<VelmoraSync> engine) -> QCoro::Task<> {
        if (!engine || !engine->signedIn())
            co_return; // no profile to show: the screen, still being built, is not redrawn
        co_await engine->refreshProfile();
        if (self && !self->detached_ && self->screen_.redraw)
            self->screen_.redraw();
    }(this, &sync);
    // Conflicts left from before wait until the screen has drawn its first frame.
    QTimer::singleShot(0, this, [this] { showNextConflict(); });
}

ScreenSync* ScreenSync::attach(TarnwickScreenState& state, VelmoraSync& sync, Views views) {
    Screen screen;
    screen.data = &state.data();
    screen.saveAndRedraw = [&state] { state.setState({}); };
    screen.saveNow = [&state] { return state.saveNow(); };
    screen.documentOnDisk = [&state] {
        if (!AppStorage::file())
            return true; // a notebook without a data folder is never on disk
        return !state.suspendPersist && state_persistence::saveNow(state.data());
    };
    screen.redraw = [&state] { state.setViewState({}); };
    screen.isEnglish = [&state] { return state.isEnglish(); };
    screen.conflictDialogOpen = &state.conflictDialogOpen;
    auto* link = new ScreenSync(std::move(screen), sync, std::move(views), &state);
    QPointer<VelmoraSync> engine(&sync);
    state.setScheduleSync([engine] {
        if (engine)
            engine->scheduleSync();
    });
    connect(&state, &TarnwickScreenState::disposing, link, [link, &state] {
        state.setScheduleSync({});
        link->detach();
    });
    return link;
}

ScreenSync::~ScreenSync() {
    detached_ = true;
    releaseEngine();
}

void ScreenSync::detach() {
    if (detached_)
        return;
    detached_ = true;
    tick_->stop();
    releaseEngine();
    emit detached();
}

void ScreenSync::releaseEngine() {
    if (sync_ && sync_->callbacksOwner == this) {
        sync_->localRecords = {};
        sync_->applyRemote = {};
        sync_->mergeRemote = {};
        sync_->onSignedOutRemotely = {};
        sync_->saveDocument = {};
        sync_->callbacksOwner = nullptr;
    }
    disconnect(revisionListener_);
}

void ScreenSync::persistSoon() {
    // A pull may apply thousands of records in one go: the document is saved once after it, not per record,
    // and at the latest before the engine writes its state file (saveDocument).
    screen_.data->touch();
    unsaved_ = true;
    if (persistQueued_)
        return;
    persistQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        persistQueued_ = false;
        if (!detached_ && screen_.saveAndRedraw) {
            // The redraw's save may fail silently; the engine's next state save then tries again first.
            screen_.saveAndRedraw();
        }
    });
}

bool ScreenSync::saveDocument() {
    if (!unsaved_) {
        // The changes just confirmed by the server were the notebook's own edits, saved in the background: they
        // reach the disk before the state file and the merge bases name them.
        return detached_ || !screen_.documentOnDisk || screen_.documentOnDisk();
    }
    if (detached_ || !screen_.saveNow)
        return false;
    if (!screen_.saveNow())
        return false;
    unsaved_ = false;
    return true;
}

std::optional<SyncRecord> ScreenSync::applyRemote(const SyncRecord& record) {
    auto result = syncing::applyRecord(*screen_.data, record);
    persistSoon();
    return result;
}

bool ScreenSync::mergeRemote(const SyncRecord& record) {
    const bool merged = syncing::mergeRemote(*screen_.data, record);
    persistSoon();
    return merged;
}

void ScreenSync::onSignedOutRemotely() {
    if (detached_)
        return;
    if (screen_.redraw)
        screen_.redraw();
    const bool english = screen_.isEnglish && screen_.isEnglish();
    if (views_.notice)
        views_.notice(
            pick(english, QStringLiteral("تم تسجيل خروج هذا الجهاز من الحساب. بياناتك باقية على هذا الجهاز."),
                 QStringLiteral("This device was signed out of the account. Your data is still on this device.")),
            NoticeTone::Failure, kSignedOutNoticeMs);
}

QCoro::Task<> ScreenSync::showNextConflict() {
    if (!sync_ || detached_ || *screen_.conflictDialogOpen || sync_->conflicts.empty() || !views_.askConflict)
        co_return;
    QPointer<ScreenSync> self(this);
    *screen_.conflictDialogOpen = true;
    const SyncConflict conflict = sync_->conflicts.front();
    const bool keepMine = co_await views_.askConflict(conflict);
    if (!self)
        co_return;
    std::exception_ptr failure;
    if (sync_) {
        try {
            co_await sync_->resolve(conflict, keepMine);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!self)
        co_return;
    // A failed choice (other than offline, which resolve settles itself) is reported and the remaining
    // conflicts are still offered; the record's change goes up again with the old base, so it comes back.
    *screen_.conflictDialogOpen = false;
    if (detached_)
        co_return;
    if (screen_.redraw)
        screen_.redraw();
    if (failure && views_.notice)
        views_.notice(authErrorText(failure, screen_.isEnglish && screen_.isEnglish()), NoticeTone::Error,
                      kErrorNoticeMs);
    co_await showNextConflict();
}
