#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <sys/types.h>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace velmora::test {

// A connection to the server on 127.0.0.1 driven byte by byte, to play clients that stall or send what a
// well-behaved client never would. Without TLS it stays a bare TCP connection.
class RawConnection {
public:
    // `source` is the local address to connect from (any of 127.0.0.0/8), empty for the default.
    explicit RawConnection(int port, const std::string& source = {});
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool startTls(); // false when the handshake fails (the server closed or refused)
    // Writes everything; false as soon as the server closed or reset the connection.
    bool send(const std::string& bytes);
    // Reads what arrives within `wait`; stops early at the end of a response head plus its announced length.
    std::string receive(std::chrono::milliseconds wait);
    // True when the server closed the connection: a read sees its end within `wait`.
    bool closedWithin(std::chrono::milliseconds wait);

private:
    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
};

// The resident memory of a process, in bytes (0 when it cannot be read).
std::size_t residentBytes(pid_t pid);

} // namespace velmora::test
