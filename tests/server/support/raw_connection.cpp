/*
 * Opens a TCP connection to the server on loopback and can raise it to TLS afterwards. A failed
 * bind or connect leaves the descriptor at -1, which connected() and startTls() report as false.
 * Sending and receiving pick TLS or plain sockets by whether a TLS session exists, so a test uses
 * the same calls for both. The check for a closed connection reads beneath TLS and consumes what
 * it reads, so it belongs last.
 */
#include "raw_connection.h"

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::test {

RawConnection::RawConnection(int port, const std::string& source) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd_ < 0)
        return;
    // Sends small pieces at once instead of letting the kernel gather them, so a half-finished
    // request really reaches the server.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (!source.empty()) {
        // The port stays 0, so the kernel picks one; only the address is fixed, which lets a test
        // appear as several clients.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawConnection::~RawConnection() {
    // SSL_free leaves the descriptor open, so it is closed separately below. No TLS shutdown is
    // sent: the server just sees the TCP connection end.
    if (ssl_)
        SSL_free(ssl_);
    if (ctx_)
        SSL_CTX_free(ctx_);
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawConnection::startTls() {
    if (fd_ < 0)
        return false;
    // These tests are about the transport; the certificate check belongs to the client tests.
    ctx_ = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);
    ssl_ = SSL_new(ctx_);
    SSL_set_fd(ssl_, fd_);
    const bool ok = SSL_connect(ssl_) == 1;
    // OpenSSL keeps errors in a queue per thread; a leftover one could make a later call on
    // another connection look failed.
    ERR_clear_error();
    return ok;
}

bool RawConnection::send(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const int n = ssl_ ? SSL_write(ssl_, bytes.data() + done, static_cast<int>(bytes.size() - done))
                           : static_cast<int>(::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
        if (n <= 0) {
            ERR_clear_error();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string RawConnection::receive(std::chrono::milliseconds wait) {
    std::string out;
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
        // Bytes already decrypted inside OpenSSL are invisible to poll, which would wait for data
        // that is already here.
        if (!ssl_ || SSL_pending(ssl_) == 0) {
            pollfd p{fd_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // Time may run out after the loop's check, and a negative timeout would make poll wait
            // forever, hence the floor of 0.
            if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0)
                break;
        }
        char buffer[4096];
        const int n =
            ssl_ ? SSL_read(ssl_, buffer, sizeof buffer) : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
        if (n <= 0) {
            ERR_clear_error();
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        // With the head ending at offset 80 and a length of 5, the answer is complete at 80 + 4 +
        // 5 = 89 bytes. Without that header, reading goes on until the time is up or the
        // connection ends.
        const std::size_t headEnd = out.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::size_t at = out.find("Content-Length: ");
            if (at != std::string::npos && at < headEnd &&
                out.size() >= headEnd + 4 + std::stoul(out.substr(at + 16, out.find("\r\n", at) - at - 16)))
                break;
        }
    }
    return out;
}

bool RawConnection::closedWithin(std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd_, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (::poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0); // raw bytes: TLS records are just skipped
        // An orderly end (0) and a reset both count as closed; other errors do not.
        if (n <= 0)
            return n == 0 || errno == ECONNRESET;
    }
    return false;
}

std::size_t residentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The kernel reports kB: "VmRSS: 2048 kB" gives 2048 * 1024 = 2097152 bytes.
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoul(line.substr(6)) * 1024;
    return 0;
}

} // namespace velmora::test
