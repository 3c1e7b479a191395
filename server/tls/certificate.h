#pragma once

#include <string>
#include <vector>

namespace velmora::server::tls {

// Makes a self-signed ECDSA P-256 certificate (a CA, so clients can pin it as their only trust anchor) whose
// subject alternative names are `ipAddresses`, and writes it to certPath and its key to keyPath (0600).
void writeSelfSigned(const std::string& certPath, const std::string& keyPath,
                     const std::vector<std::string>& ipAddresses);

// The addresses a server listening on `listen` answers on: that address, or every local one for a wildcard.
std::vector<std::string> addressesFor(const std::string& listen);

} // namespace velmora::server::tls
