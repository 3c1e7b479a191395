#include "sync/velmora_api.h"

#include "core/coroutine_wake.h"
#include "sync/http_message.h"
#include "sync/pin_check.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <coroutine>
#include <memory>
#include <utility>

namespace {

std::string errorCodeOf(const Json& body) {
    const auto it = body.find("error");
    if (it == body.end() || it->is_null())
        return "server_error";
    if (!it->is_string())
        throw ResponseFormatError("the \"error\" of an error answer is not a text");
    return it->get<std::string>();
}

} // namespace

ApiException::ApiException(int status, std::string error, Json body)
    : status_(status), error_(std::move(error)), body_(body.is_object() ? std::move(body) : Json::object()),
      text_("ApiException(" + std::to_string(status_) + ", " + error_ + ")") {}

Json decodeResponse(int status, const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body); // the decoding runs when the result is taken
    if (utf8.hasError())
        throw ResponseFormatError("the response body is not UTF-8");
    Json map = Json::object();
    if (!body.isEmpty()) {
        Json parsed = Json::parse(body.constBegin(), body.constEnd()); // throws on text that is not JSON
        if (parsed.is_object())
            map = std::move(parsed);
    }
    if (status >= 400)
        throw ApiException(status, errorCodeOf(map), map);
    return map;
}

HttpVelmoraApi::HttpVelmoraApi(QString baseUrl, QByteArray pinnedCertificatePem, ApiLimits limits)
    : baseUrl_(std::move(baseUrl)), pinnedCertificate_(std::move(pinnedCertificatePem)), limits_(limits) {}

QCoro::Task<Json> HttpVelmoraApi::call(QString method, QString path, std::optional<Json> body,
                                       std::optional<QString> token) {
    // Everything the call needs of the client is copied before the first wait: the client may be destroyed
    // while the call is on its way, and the call then runs to its end on its own.
    const ApiLimits limits = limits_;
    const QUrl url(baseUrl_ + path);
    const QList<QSslCertificate> pins = QSslCertificate::fromData(pinnedCertificate_, QSsl::Pem);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || pins.size() != 1 ||
        pins.front().isNull())
        throw OfflineException();
    const QSslCertificate pin = pins.front();
    const QString host = url.host();
    const quint16 port = static_cast<quint16>(url.port(443));

    // Built before connecting, so nothing about the request depends on the network.
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    QByteArray payload;
    QByteArray request =
        method.toLatin1() + ' ' + target + " HTTP/1.1\r\nHost: " +
        (QHostAddress(host).protocol() == QAbstractSocket::IPv6Protocol ? '[' + host.toUtf8() + ']' : host.toUtf8()) +
        ':' + QByteArray::number(port) + "\r\nAccept: application/json\r\nConnection: close\r\n";
    if (token)
        request += "Authorization: Bearer " + token->toUtf8() + "\r\n";
    if (body) {
        payload = QByteArray::fromStdString(body->dump());
        request += "Content-Type: application/json; charset=utf-8\r\n";
    }
    if (body || method != QLatin1String("GET"))
        request += "Content-Length: " + QByteArray::number(payload.size()) + "\r\n";
    request += "\r\n" + payload;

    // The client of this one call; destroying it aborts whatever connection is still open.
    auto socket = std::make_unique<QSslSocket>();
    QSslConfiguration tls; // not the default configuration: no system roots, ever
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setCaCertificates({pin});
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket->setSslConfiguration(tls);
    socket->setPeerVerifyName(host);

    CoroutineWake wake;
    bool failed = false;
    QObject::connect(socket.get(), &QSslSocket::encrypted, &wake, [&wake] { wake.poke(); });
    QObject::connect(socket.get(), &QIODevice::readyRead, &wake, [&wake] { wake.poke(); });
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, &wake, [&wake] { wake.poke(); });
    QObject::connect(socket.get(), &QAbstractSocket::errorOccurred, &wake, [&failed, &wake] {
        failed = true;
        wake.poke();
    });
    QTimer deadline;
    deadline.setTimerType(Qt::PreciseTimer); // a limit: a coarse timer may fire up to 5 % early
    deadline.setSingleShot(true);
    bool expired = false;
    QObject::connect(&deadline, &QTimer::timeout, &wake, [&expired, &wake] {
        expired = true;
        wake.poke();
    });

    deadline.start(limits.connectMs);
    socket->connectToHostEncrypted(host, port, host);
    while (!socket->isEncrypted()) {
        if (failed || expired || socket->state() == QAbstractSocket::UnconnectedState)
            throw OfflineException();
        co_await wake.next();
    }
    // Qt has checked the chain against the pin alone; check it ourselves too, on this handshake, before a
    // single byte of the request (and its token) is written.
    if (!chainMatchesPin(socket->peerCertificateChain(), pin, host))
        throw OfflineException();

    deadline.start(limits.headersMs);
    socket->write(request);

    QByteArray buffer;
    http_message::ResponseHead head;
    for (;;) {
        buffer += socket->readAll();
        const auto parsed = http_message::parseHead(buffer, head);
        if (parsed == http_message::Parse::Invalid)
            throw OfflineException();
        if (parsed == http_message::Parse::Done)
            break;
        if (expired || socket->state() == QAbstractSocket::UnconnectedState || (failed && !socket->bytesAvailable()))
            throw OfflineException();
        co_await wake.next();
    }
    deadline.stop(); // the body may take as long as it takes
    buffer.remove(0, head.headBytes);

    QByteArray content;
    for (;;) {
        buffer += socket->readAll();
        const bool closed = socket->state() == QAbstractSocket::UnconnectedState || failed;
        if (head.chunked) {
            if (buffer.endsWith("\r\n") || closed) {
                const auto parsed = http_message::decodeChunked(buffer, content);
                if (parsed == http_message::Parse::Invalid)
                    throw OfflineException();
                if (parsed == http_message::Parse::Done)
                    break;
            }
        } else if (head.contentLength) {
            if (buffer.size() >= *head.contentLength) {
                content = buffer.left(*head.contentLength);
                break;
            }
        } else if (closed && !socket->bytesAvailable()) {
            content = buffer; // framed by the end of the connection
            break;
        }
        if (closed && !socket->bytesAvailable())
            throw OfflineException(); // the connection ended inside the body
        co_await wake.next();
    }
    socket->abort();
    co_return decodeResponse(head.status, content);
}
