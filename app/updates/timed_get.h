#pragma once

#include <QByteArray>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Plain HTTPS GETs of the update server, with a deadline for each phase of a request.
namespace updates {

// Time limits of a request; 0 means no limit for that phase. Connecting covers the TLS handshake; the head
// limit runs from the request being sent to the response head; the idle limit is the longest pause in the body.
struct RequestLimits {
    int connectMs = 10'000;
    int headMs = 0;
    int bodyIdleMs = 0;
};

// Starts a GET (https only: redirects may not leave https) and arms its deadlines: a phase that overruns
// aborts the reply, which then finishes with an error. The reply belongs to the manager.
QNetworkReply* startGet(QNetworkAccessManager& manager, const QUrl& url, RequestLimits limits);

// The HTTP status of a finished reply; 0 when no response arrived.
int statusOf(const QNetworkReply& reply);

struct FetchedBody {
    int status = 0;
    QByteArray body;
};

// The whole answer of a GET, or nothing when no answer arrived (no connection, time-out, a body over
// maxBytes when that is above 0). The client is closed whatever happens.
QCoro::Task<std::optional<FetchedBody>> fetchBody(QUrl url, RequestLimits limits, qint64 maxBytes = 0);

} // namespace updates
