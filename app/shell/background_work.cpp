#include "shell/background_work.h"

#include "core/clock.h"
#include "core/screen_state.h"
#include "platform/free_memory.h"
#include "wallet/rates.h"
#include "wallet/rates_refresh.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

namespace shell {
namespace {

// The start's rate refresh; once it is over, what it and the rest of the start let go (its network client and
// the threads that served it, the first save's comparison) goes back to the system.
QCoro::Task<void> refreshRatesThenRelease(QPointer<TarnwickScreenState> state) {
    co_await wallet::refreshRates(state);
    platform::releaseFreedMemory();
}

} // namespace

void startBackgroundWork(TarnwickScreenState& state) {
    if (wallet::ratesNeedRefresh(state.data(), Clock::now()))
        refreshRatesThenRelease(QPointer<TarnwickScreenState>(&state));
}

} // namespace shell
