/*
 * Drives one refresh of the exchange rates: the loading flag goes up, the fetch is awaited, and
 * the outcome is written back through the screen state, which is tested again after the wait. The
 * refresh time stored on success feeds both the staleness test and the date in the wallet header.
 */
#include "wallet/rates_refresh.h"

#include "core/clock.h"
#include "core/deployment.h"
#include "core/notebook_data.h"
#include "core/screen_state.h"
#include "wallet/amounts.h"
#include "wallet/rates.h"

namespace wallet {

QCoro::Task<RatesRefreshOutcome> refreshRates(QPointer<TarnwickScreenState> state, RatesFetchLimits limits) {
    if (!state)
        co_return RatesRefreshOutcome::ScreenGone;
    if (state->ratesLoading)
        co_return RatesRefreshOutcome::AlreadyRunning;
    state->setViewState([&] { state->ratesLoading = true; });

    // Other events run during this wait, so the screen can be destroyed before the next line; the
    // QPointer then reads as null.
    const auto fetched = co_await fetchUsdRates(QUrl(deployment::ratesUrl()), limits);

    if (!state)
        co_return RatesRefreshOutcome::ScreenGone;
    // Flag, rates and time change together in one setState call; a failure changes nothing but the
    // flag.
    if (fetched)
        state->setState([&] {
            state->ratesLoading = false;
            applyFetchedRates(state->data(), *fetched);
            state->data().ratesUpdated = Clock::now();
        });
    else
        state->setViewState([&] { state->ratesLoading = false; }); // the document stays as it was

    co_return fetched ? RatesRefreshOutcome::Succeeded : RatesRefreshOutcome::Failed;
}

void refreshRatesIfStale(TarnwickScreenState& state) {
    // The returned task is dropped: a QCoro task starts at once and runs on without its Task
    // object, so the outcome goes unread.
    if (ratesNeedRefresh(state.data(), Clock::now()))
        refreshRates(QPointer<TarnwickScreenState>(&state));
}

Bilingual ratesRefreshMessage(bool success) {
    if (success)
        return {QStringLiteral("✅ تم تحديث أسعار العملات"), QStringLiteral("✅ Exchange rates updated")};
    return {
        QStringLiteral(
            "⚠️ تعذّر جلب الأسعار (تحقق من الاتصال بالإنترنت). سيتم استخدام آخر أسعار محفوظة."),
        QStringLiteral("⚠️ Could not get rates (internet?). Using the last saved rates.")};
}

Bilingual ratesStatusText(const NotebookData& data) {
    if (!data.ratesUpdated)
        return {QStringLiteral("أسعار العملات: تقريبية (لم تُحدَّث بعد)"),
                QStringLiteral("Rates: approximate (not updated yet)")};
    const QString date = fmtDate(data.ratesUpdated->date());
    return {QStringLiteral("آخر تحديث للأسعار: ") + date, QStringLiteral("Rates updated: ") + date};
}

} // namespace wallet
