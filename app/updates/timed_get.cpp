#include "updates/timed_get.h"

#include "core/tcp_probe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <algorithm>
#include <memory>

namespace updates {

QNetworkReply* startGet(QNetworkAccessManager& manager, const QUrl& url, RequestLimits limits) {
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Lengths and progress refer to the bytes that land in the file.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("Cache-Control", "no-cache");
    QNetworkReply* reply = manager.get(request);

    // One timer moves through the phases: connecting, waiting for the head, pauses in the body.
    auto* deadline = new QTimer(reply);
    deadline->setTimerType(Qt::PreciseTimer); // a limit must not fire early, as a coarse timer may
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    auto arm = [deadline](int ms) {
        if (ms > 0)
            deadline->start(ms);
        else
            deadline->stop();
    };
    QObject::connect(reply, &QNetworkReply::requestSent, deadline, [arm, limits] { arm(limits.headMs); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, deadline, [arm, limits] { arm(limits.bodyIdleMs); });
    QObject::connect(reply, &QIODevice::readyRead, deadline, [arm, limits] { arm(limits.bodyIdleMs); });
    QObject::connect(reply, &QNetworkReply::finished, deadline, &QTimer::stop);
    arm(limits.connectMs);
    return reply;
}

int statusOf(const QNetworkReply& reply) {
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QCoro::Task<std::optional<FetchedBody>> fetchBody(QUrl url, RequestLimits limits, qint64 maxBytes) {
    if (url.scheme() != QLatin1String("https") || !url.isValid())
        co_return std::nullopt;
    // The server is reached over plain TCP first and only then asked over HTTPS, so a check made offline never
    // sets up TLS (core/tcp_probe.h). The probe's time counts against the connect limit.
    QTimer connecting;
    connecting.setTimerType(Qt::PreciseTimer);
    connecting.setSingleShot(true);
    if (limits.connectMs > 0)
        connecting.start(limits.connectMs);
    if (!co_await tcpReachable(url.host(), quint16(url.port(443)), connecting))
        co_return std::nullopt;
    if (limits.connectMs > 0) {
        if (!connecting.isActive())
            co_return std::nullopt;
        limits.connectMs = std::max(1, connecting.remainingTime());
    }
    // One client per request, dropped at the end, so nothing of a failed request lingers.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QPointer<QNetworkReply> reply = startGet(*manager, url, limits);
    QByteArray body;
    bool tooLong = false;
    QObject::connect(reply, &QIODevice::readyRead, reply, [&body, &tooLong, maxBytes, r = reply.data()] {
        body += r->readAll();
        if (maxBytes > 0 && body.size() > maxBytes) {
            tooLong = true;
            r->abort();
        }
    });
    if (!reply->isFinished())
        co_await reply.data();

    std::optional<FetchedBody> result;
    if (reply && !tooLong) {
        if (reply->isOpen())
            body += reply->readAll();
        const int status = statusOf(*reply);
        // An error status still delivers its answer; only a transport failure gives nothing.
        if (status > 0 && (reply->error() == QNetworkReply::NoError || status >= 400))
            result = FetchedBody{status, body};
    }
    if (reply) {
        reply->abort();
        delete reply.data();
    }
    co_return result;
}

} // namespace updates
