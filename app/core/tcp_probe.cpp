/*
 * Opens a TCP connection and suspends until it succeeds, fails or the deadline timer fires, each
 * of which pokes one shared wake object.
 */
#include "core/tcp_probe.h"

#include "core/coroutine_wake.h"

#include <QTcpSocket>
#include <QTimer>

QCoro::Task<bool> tcpReachable(QString host, quint16 port, const QTimer& deadline) {
    QTcpSocket socket;
    CoroutineWake wake;
    bool expired = false;
    QObject::connect(&socket, &QAbstractSocket::connected, &wake, [&wake] { wake.poke(); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &wake, [&wake] { wake.poke(); });
    // With wake as context, this connection ends with the coroutine, so a timer that outlives it
    // cannot reach these locals.
    QObject::connect(&deadline, &QTimer::timeout, &wake, [&expired, &wake] {
        expired = true;
        wake.poke();
    });
    socket.connectToHost(host, port);
    while (socket.state() != QAbstractSocket::ConnectedState) {
        if (expired || socket.state() == QAbstractSocket::UnconnectedState)
            co_return false;
        co_await wake.next();
    }
    socket.abort();
    co_return !expired; // connected, but perhaps only after the deadline passed
}
