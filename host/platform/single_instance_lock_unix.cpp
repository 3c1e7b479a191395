#include "platform/single_instance_lock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace {

const QString kName = QStringLiteral("Tarnwick_SingleInstance");

QString runtimeFolder() {
    // XDG_RUNTIME_DIR when set (per user, 0700), else Qt's per-user fallback in the temp folder.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// An advisory lock on a file in the runtime folder. The kernel releases it when the process ends in
// any way, so a crashed instance never leaves a lock behind.
class LockFile final : public SingleInstanceLock {
public:
    explicit LockFile(int fd) : fd_(fd) {}
    ~LockFile() override { ::close(fd_); }

private:
    int fd_;
};

class NoLock final : public SingleInstanceLock {};

} // namespace

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire() {
    const QString folder = runtimeFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return std::make_unique<NoLock>();
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(kName + QStringLiteral(".lock")));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::make_unique<NoLock>();
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return std::make_unique<LockFile>(fd);
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK)
        return nullptr;
    return std::make_unique<NoLock>();
}

std::string SingleInstanceLock::showChannelName() {
    return QDir(runtimeFolder()).filePath(kName + QStringLiteral(".sock")).toStdString();
}

void SingleInstanceLock::allowOtherInstanceToComeForward() {}
