#pragma once

class QLibrary;

namespace platform {

// Gives lib the name this system knows OpenSSL's crypto library by, for the given major version of OpenSSL
// (the version its functions keep their form within).
void nameCryptoLibrary(QLibrary& lib, int opensslMajorVersion);

} // namespace platform
