#pragma once

// A tiny HTTPS server on loopback for tests of outgoing requests, with its own certificate authority made by
// the openssl command at test time. Tests trust that authority by adding it to the process's default SSL
// configuration; nothing else trusts it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>

namespace testsupport {

struct TestCa {
    QTemporaryDir dir;
    QSslCertificate caCert;
    QSslCertificate serverCert;
    QSslKey serverKey;

    // Runs openssl; returns an empty text on success, else what went wrong.
    QString run(const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30'000) || p.exitCode() != 0)
            return QString::fromUtf8(p.readAllStandardError());
        return {};
    }

    // Makes a CA and a server certificate for the given subjectAltName (e.g. "IP:127.0.0.1").
    QString make(const QString& san = QStringLiteral("IP:127.0.0.1")) {
        if (!dir.isValid())
            return QStringLiteral("no temp dir");
        QFile ext(dir.filePath(QStringLiteral("ext.cnf")));
        if (!ext.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ext.cnf");
        ext.write(QStringLiteral("subjectAltName=%1\nbasicConstraints=CA:FALSE\n").arg(san).toUtf8());
        ext.close();
        const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        QString err = run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
                          QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                                      "/CN=Velmora Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                      "keyUsage=critical,keyCertSign,cRLSign"});
        if (err.isEmpty())
            err = run(QStringList{QStringLiteral("req")} + ec +
                      QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=rates.test"});
        if (err.isEmpty())
            err = run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                       "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"});
        if (!err.isEmpty())
            return err;
        auto read = [this](const char* name) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        caCert = QSslCertificate(read("ca.pem"));
        serverCert = QSslCertificate(read("server.pem"));
        serverKey = QSslKey(read("server.key"), QSsl::Ec);
        if (caCert.isNull() || serverCert.isNull() || serverKey.isNull())
            return QStringLiteral("generated certificate does not load");
        return {};
    }

    // Adds the CA to the default configuration of this process (and so to every new request).
    void trustInProcess() const {
        QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
        cfg.addCaCertificate(caCert);
        QSslConfiguration::setDefaultConfiguration(cfg);
    }
};

// Answers every request with what `respond` returns for the request head (status line, headers and body are
// written as given). When `respond` returns an empty array the request is left unanswered.
class HttpsStub {
public:
    std::function<QByteArray(const QByteArray& head)> respond;
    int requests = 0;

    bool listen(const TestCa& ca) {
        QSslConfiguration cfg = QSslConfiguration::defaultConfiguration();
        cfg.setLocalCertificate(ca.serverCert);
        cfg.setPrivateKey(ca.serverKey);
        cfg.setPeerVerifyMode(QSslSocket::VerifyNone);
        server_.setSslConfiguration(cfg);
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
        return server_.listen(QHostAddress::LocalHost);
    }

    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(server_.serverPort()); }

    static QByteArray answer(int status, const QByteArray& body) {
        return "HTTP/1.1 " + QByteArray::number(status) +
               " X\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\nConnection: close\r\n\r\n" + body;
    }

private:
    void serve(QTcpSocket* socket) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const auto end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            ++requests;
            const QByteArray reply = respond ? respond(buffer->left(end)) : QByteArray();
            buffer->clear();
            if (reply.isEmpty())
                return;
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QSslServer server_;
};

} // namespace testsupport
