#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Our own check of a server's certificate chain, run after every TLS handshake and before the request is
// written: the chain must lead to the pinned certificate (nothing else is trusted) and its leaf must name
// `host` (an IP address is matched against the IP entries of the subject alternative names).
bool chainMatchesPin(const QList<QSslCertificate>& peerChain, const QSslCertificate& pin, const QString& host);
