#include "shell/background_work.h"

#include "wallet/rates_refresh.h"

namespace shell {

void startBackgroundWork(TarnwickScreenState& state) {
    wallet::refreshRatesIfStale(state);
}

} // namespace shell
