#include "platform/show_channel.h"

#include <QObject>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// The socket's address; false when the path does not fit one.
bool addressOf(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Whether the process at the other end of a connected socket runs as this process's user.
bool peerIsThisUser(int fd) {
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// One caller's connection: reads until the request's length is in or the caller hangs up, answers at most once,
// then closes and deletes itself.
class Caller final : public QObject {
public:
    Caller(int fd, const std::function<void()>& onShow, QObject* parent)
        : QObject(parent), fd_(fd), onShow_(onShow), notifier_(fd, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Caller::readSome);
    }
    ~Caller() override {
        notifier_.setEnabled(false);
        ::close(fd_);
    }

private:
    void readSome() {
        const std::size_t wanted = ShowChannel::kRequest.size();
        while (received_.size() < wanted) {
            char bytes[ShowChannel::kRequest.size()];
            const ssize_t n = ::recv(fd_, bytes, wanted - received_.size(), 0);
            if (n > 0) {
                received_.append(bytes, std::size_t(n));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // the rest is still on its way
            break;      // hung up (or failed) before a whole request
        }
        notifier_.setEnabled(false);
        if (received_ == ShowChannel::kRequest)
            onShow_();
        deleteLater();
    }

    int fd_;
    const std::function<void()>& onShow_;
    QSocketNotifier notifier_;
    std::string received_;
};

class SocketShowChannel final : public ShowChannel {
public:
    SocketShowChannel(int fd, std::string path, std::function<void()> onShow)
        : fd_(fd), path_(std::move(path)), onShow_(std::move(onShow)), notifier_(fd, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &callers_, [this] { acceptAll(); });
    }

    // The open connections close as callers_ goes, after this.
    ~SocketShowChannel() override {
        notifier_.setEnabled(false);
        ::close(fd_);
        ::unlink(path_.c_str());
    }

private:
    void acceptAll() {
        for (;;) {
            const int caller = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (caller < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return; // none left waiting (or no descriptor to spare: the caller stays queued)
            }
            if (!peerIsThisUser(caller)) {
                ::close(caller);
                continue;
            }
            new Caller(caller, onShow_, &callers_);
        }
    }

    int fd_;
    std::string path_;
    std::function<void()> onShow_;
    QObject callers_; // parent of the open connections
    QSocketNotifier notifier_;
};

} // namespace

std::unique_ptr<ShowChannel> ShowChannel::listen(const std::string& name, std::function<void()> onShow) {
    sockaddr_un address;
    if (!addressOf(name, address))
        return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // Holding the lock, this is the only instance: a socket left by one that died is stale.
    ::unlink(name.c_str());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return nullptr;
    }
    // The owner alone may connect. The mode is set before listen(): until then every connection is refused, so no
    // one gets in through the moment the socket had the default mode.
    if (::chmod(name.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        ::unlink(name.c_str());
        return nullptr;
    }
    return std::make_unique<SocketShowChannel>(fd, name, std::move(onShow));
}

bool ShowChannel::ask(const std::string& name, int timeoutMs) {
    sockaddr_un address;
    if (!addressOf(name, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Connecting waits while the instance's queue of callers is full, and sending while its buffer is: both
    // for at most the timeout.
    timeval limit = {};
    limit.tv_sec = timeoutMs / 1000;
    limit.tv_usec = (timeoutMs % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    // The listener must be this user's too: the request is never handed to another user's socket.
    const bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      peerIsThisUser(fd) &&
                      ::send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL) == ssize_t(kRequest.size());
    ::close(fd);
    return sent;
}
