#pragma once

#include "wallet/rates_fetch.h"
#include "wallet/texts.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

class TarnwickScreenState;
struct NotebookData;

// Refreshing the notebook's exchange rates from the rates service, guarded so only one refresh runs at a time.
namespace wallet {

enum class RatesRefreshOutcome { AlreadyRunning, Succeeded, Failed, ScreenGone };

// Fetches fresh rates and stores them with the time of the refresh. The loading flag is set (and drawn) for the
// whole fetch; a second call meanwhile returns at once. A failure keeps the old rates and refresh time.
// Nothing is touched after the fetch when the screen went away during it.
QCoro::Task<RatesRefreshOutcome> refreshRates(QPointer<TarnwickScreenState> state, RatesFetchLimits limits = {});

// At the start of the screen: starts a refresh without waiting when the rates are older than six hours.
void refreshRatesIfStale(TarnwickScreenState& state);

// What a manual refresh announces.
Bilingual ratesRefreshMessage(bool success);
// The rates line of the wallet header.
Bilingual ratesStatusText(const NotebookData& data);

} // namespace wallet
