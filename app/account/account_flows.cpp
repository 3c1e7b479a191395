#include "account/account_flows.h"

#include "core/app_storage.h"
#include "sync/velmora_sync.h"

#include <QPointer>

namespace account {

void prepareNotebookAfterAuth(AuthOutcome outcome, VelmoraSync* sync) {
    if (outcome == AuthOutcome::loggedInLeave) {
        // The copy and the kept settings come from the file as it is now, not as it was read at start.
        AppStorage::reload();
        AppStorage::backupAndClear();
    }
    if (outcome == AuthOutcome::loggedInMerge && sync) {
        sync->mergeOnFirstSync = true;
        sync->save();
    }
    AppStorage::reload();
}

void emptyNotebookKeepSettings() {
    AppStorage::reload();
    AppStorage::emptyKeepSettings();
}

QCoro::Task<> signOutAndEmpty(VelmoraSync& sync) {
    co_await sync.logout();
    emptyNotebookKeepSettings();
}

} // namespace account
