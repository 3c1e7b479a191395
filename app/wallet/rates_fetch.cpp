#include "wallet/rates_fetch.h"

#include "core/tcp_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>

namespace wallet {

std::optional<QHash<QString, double>> parseRatesResponse(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(body);
    if (utf8.hasError())
        return std::nullopt;
    const nlohmann::json doc = nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return std::nullopt;
    const auto result = doc.find("result");
    if (result == doc.end() || !result->is_string() || result->get_ref<const std::string&>() != "success")
        return std::nullopt;
    const auto rates = doc.find("rates");
    if (rates == doc.end() || !rates->is_object())
        return std::nullopt;
    QHash<QString, double> out;
    for (const auto& [code, value] : rates->items()) {
        if (!value.is_number())
            continue;
        const double rate = value.get<double>();
        if (std::isfinite(rate) && rate > 0)
            out.insert(QString::fromStdString(code), rate);
    }
    return out;
}

QCoro::Task<std::optional<QHash<QString, double>>> fetchUsdRates(QUrl base, RatesFetchLimits limits) {
    QUrl url = base;
    url.setPath(QStringLiteral("/v6/latest/USD"));
    if (url.scheme() != QLatin1String("https") || !url.isValid())
        co_return std::nullopt;

    // One deadline timer that moves through the phases: connect (+ TLS), waiting for the head, body pauses.
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer); // a limit: a coarse timer may fire up to 5 % early
    deadline.setSingleShot(true);
    deadline.start(limits.connectMs);

    // The service is reached over plain TCP first and only then asked over HTTPS, so an offline refresh never
    // sets up TLS (core/tcp_probe.h). The probe's time counts against the connect limit.
    if (!co_await tcpReachable(url.host(), quint16(url.port(443)), deadline) || !deadline.isActive())
        co_return std::nullopt;

    // One client per fetch, dropped at the end, so nothing of a failed fetch lingers.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    QPointer<QNetworkReply> reply = manager->get(request);

    QObject::connect(&deadline, &QTimer::timeout, reply, [reply] {
        if (reply)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &deadline,
                     [&deadline, limits] { deadline.start(limits.headMs); });
    bool headSeen = false;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &deadline, [&deadline, &headSeen, limits] {
        headSeen = true;
        deadline.start(limits.bodyIdleMs);
    });
    QObject::connect(reply, &QIODevice::readyRead, &deadline, [&deadline, &headSeen, limits] {
        if (headSeen)
            deadline.start(limits.bodyIdleMs);
    });

    if (!reply->isFinished())
        co_await reply.data();
    deadline.stop();

    std::optional<QHash<QString, double>> rates;
    if (reply && reply->error() == QNetworkReply::NoError &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
        rates = parseRatesResponse(reply->readAll());
    if (reply) {
        reply->abort();
        delete reply.data();
    }
    co_return rates;
}

} // namespace wallet
