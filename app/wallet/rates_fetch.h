#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

// Fetching fresh exchange rates from the rates service: one HTTPS GET of "/v6/latest/USD".
namespace wallet {

// Time limits of a fetch: reaching the server and finishing the TLS handshake, then the response head after the
// request went out, then each pause while the body arrives.
struct RatesFetchLimits {
    int connectMs = 10'000;
    int headMs = 15'000;
    int bodyIdleMs = 15'000;
};

// Reads the service's answer: strict UTF-8, a JSON object whose "result" is "success" and whose "rates" is an
// object. Gives every member of "rates" that is a finite number greater than zero; nothing when the answer is
// not acceptable.
std::optional<QHash<QString, double>> parseRatesResponse(const QByteArray& body);

// GETs "/v6/latest/USD" on the service at base (https with the ordinary certificate checks of the default
// SSL configuration) and reads the answer. Any failure (no connection, time-out, status other than 200, bad
// body) gives nothing. The client is closed whatever happens.
QCoro::Task<std::optional<QHash<QString, double>>> fetchUsdRates(QUrl base, RatesFetchLimits limits = {});

} // namespace wallet
