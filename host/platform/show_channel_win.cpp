/*
 * Carries the show request over a Qt local socket. The listening side takes each waiting
 * connection, gathers bytes until a request's length is in, runs the callback on a match and hangs
 * up. That needs a running event loop; the asking side instead blocks in its own waits.
 */
#include "platform/show_channel.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

const QByteArray kRequestBytes(ShowChannel::kRequest.data(), qsizetype(ShowChannel::kRequest.size()));

class PipeShowChannel final : public ShowChannel {
public:
    explicit PipeShowChannel(std::function<void()> onShow) : onShow_(std::move(onShow)) {
        // Set before listen(), because the option takes effect as the pipe is created.
        server_.setSocketOptions(QLocalServer::UserAccessOption);
    }

    bool listen(const QString& name) {
        // Holding the lock, this is the only instance: a pipe of that name left by one that died is stale.
        QLocalServer::removeServer(name);
        if (!server_.listen(name))
            return false;
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
            while (QLocalSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                    // Unread bytes stay buffered: after "sho" (3 of 5) the next readyRead counts
                    // them again.
                    if (socket->bytesAvailable() < kRequestBytes.size())
                        return; // the rest is still on its way
                    if (socket->readAll().startsWith(kRequestBytes))
                        onShow_();
                    socket->disconnectFromServer();
                });
            }
        });
        return true;
    }

private:
    std::function<void()> onShow_;
    // Declared after onShow_, so destroyed first: its child sockets go while the callback they use
    // still exists.
    QLocalServer server_;
};

} // namespace

std::unique_ptr<ShowChannel> ShowChannel::listen(const std::string& name, std::function<void()> onShow) {
    auto channel = std::make_unique<PipeShowChannel>(std::move(onShow));
    if (!channel->listen(QString::fromStdString(name)))
        return nullptr;
    return channel;
}

bool ShowChannel::ask(const std::string& name, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kRequestBytes);
    // Has its own timeout after the connect's, so a call may take nearly twice timeoutMs.
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
