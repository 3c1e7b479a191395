#include "single_instance.h"

#include "platform/single_instance_lock.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {
const QByteArray kShowRequest = QByteArrayLiteral("show\n");
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim() {
    lock_ = SingleInstanceLock::acquire();
    return lock_ != nullptr;
}

void SingleInstance::listen() {
    const QString name = QString::fromStdString(SingleInstanceLock::showChannelName());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // Holding the lock, this is the only instance: a socket left by one that died is stale.
    QLocalServer::removeServer(name);
    if (!server_->listen(name))
        return;
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() < kShowRequest.size())
                    return; // the rest is still on its way
                // Only the one request is known; anything else is ignored.
                if (socket->readAll().startsWith(kShowRequest))
                    emit showRequested();
                socket->disconnectFromServer();
            });
        }
    });
}

bool SingleInstance::askRunningInstanceToShow(int timeoutMs) {
    SingleInstanceLock::allowOtherInstanceToComeForward();
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(SingleInstanceLock::showChannelName()));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(kShowRequest);
    const bool sent = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return sent;
}
