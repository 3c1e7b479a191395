#pragma once

// Certificates made by the openssl command at test time, and a small HTTPS server on loopback that records
// every request it decrypts, for the tests of the server client's wire rules and trust.

#include "wallet/https_stub.h"

#include <QByteArray>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <functional>
#include <memory>

namespace synctest {

struct KeyPair {
    QSslCertificate cert;
    QSslKey key;
    QByteArray pem;
};

// A self-signed ECDSA P-256 certificate authority for the given IP, as the sync server makes for itself.
inline KeyPair selfSigned(testsupport::TestCa& ca, const QString& name, const QString& ip) {
    const QString err = ca.run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                                "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj", "/CN=" + name,
                                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "subjectAltName=IP:" + ip});
    KeyPair out;
    if (!err.isEmpty())
        return out;
    QFile pem(ca.dir.filePath(name + ".pem"));
    QFile key(ca.dir.filePath(name + ".key"));
    if (pem.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
        out.pem = pem.readAll();
        out.cert = QSslCertificate(out.pem);
        out.key = QSslKey(key.readAll(), QSsl::Ec);
    }
    return out;
}

struct Request {
    QByteArray head;
    QByteArray body;
};

// Serves HTTPS with the given certificate. `respond` gets each complete request and returns the bytes to send
// (an empty array leaves the request unanswered); `later` bytes, when set, are sent after a pause.
class RecordingServer {
public:
    std::function<QByteArray(const Request&)> respond;
    QByteArray later;
    int laterMs = 0;
    std::vector<Request> requests;
    qint64 bytesReceived = 0; // decrypted application bytes, whatever they were

    bool listen(const QSslCertificate& cert, const QSslKey& key, const QList<QSslCertificate>& chain = {}) {
        QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
        cfg.setLocalCertificateChain(QList<QSslCertificate>{cert} + chain);
        cfg.setPrivateKey(key);
        cfg.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(cfg);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
        return server_.listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }

private:
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
            const QByteArray chunk = socket->readAll();
            bytesReceived += chunk.size();
            buffer->append(chunk);
            const auto end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request r{buffer->left(end), buffer->mid(end + 4)};
            const auto lengthAt = r.head.toLower().indexOf("content-length:");
            if (lengthAt >= 0) {
                const auto lineEnd = r.head.indexOf("\r\n", lengthAt);
                const int length =
                    r.head.mid(lengthAt + 15, lineEnd < 0 ? -1 : lineEnd - lengthAt - 15).trimmed().toInt();
                if (r.body.size() < length)
                    return;
            }
            buffer->clear();
            requests.push_back(r);
            const QByteArray reply = respond ? respond(r) : QByteArray();
            if (reply.isEmpty())
                return;
            socket->write(reply);
            if (later.isEmpty()) {
                socket->disconnectFromHost();
                return;
            }
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(laterMs, socket, [this, guard] {
                if (!guard)
                    return;
                guard->write(later);
                guard->disconnectFromHost();
            });
        });
    }

    QSslServer server_;
};

inline QByteArray answer(int status, const QByteArray& body, const QByteArray& extraHeaders = {}) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n" + extraHeaders + "Connection: close\r\n\r\n" + body;
}

} // namespace synctest
