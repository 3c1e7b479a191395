#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

class QTimer;

// Whether a plain TCP connection to host:port opens before deadline fires (a timer not running sets no limit); the
// connection is closed again at once. HTTPS clients ask this first: setting up TLS (Qt's backend, OpenSSL's
// library, ciphers and algorithms) costs the program a few megabytes for as long as it runs, which a request to a
// service out of reach, the usual case offline, then never pays.
QCoro::Task<bool> tcpReachable(QString host, quint16 port, const QTimer& deadline);
