// The running instance's show channel on a Unix socket, driven by raw callers: a request counts once per
// connection whether it comes whole or in pieces, anything else counts nothing, a silent caller holds up no one,
// a socket left by an instance that died is taken over, and only the owner's processes get through, both by the
// socket's mode and by the caller's credentials.

#include "platform/show_channel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// A connected raw caller, closed when it goes.
class RawCaller {
public:
    explicit RawCaller(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), path.size());
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawCaller() { ::close(fd_); }

    bool connected() const { return connected_; }
    bool send(const QByteArray& bytes) {
        return ::send(fd_, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    void hangUp() { ::shutdown(fd_, SHUT_WR); }
    // Whether the channel has closed its end (it does once it has decided on the connection): the end of the
    // stream, or a reset when it closed with bytes of ours left unread.
    bool closedByChannel() const {
        char byte;
        const ssize_t n = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

private:
    int fd_;
    bool connected_ = false;
};

// A channel whose requests are counted.
struct Listening {
    int shows = 0;
    std::unique_ptr<ShowChannel> channel;
    explicit Listening(const std::string& path) : channel(ShowChannel::listen(path, [this] { ++shows; })) {}
};

} // namespace

class ShowChannelTest : public QObject {
    Q_OBJECT
    QTemporaryDir folder_;
    std::string path() const { return (folder_.path() + "/show.sock").toStdString(); }

private slots:
    void aRequestCountsOncePerConnection_data() {
        QTest::addColumn<QByteArrayList>("pieces");
        QTest::addColumn<bool>("hangUp");
        QTest::addColumn<int>("shows");
        QTest::newRow("whole") << QByteArrayList{"show\n"} << false << 1;
        QTest::newRow("whole, then hung up") << QByteArrayList{"show\n"} << true << 1;
        QTest::newRow("in pieces") << QByteArrayList{"sh", "o", "w\n"} << false << 1;
        QTest::newRow("twice on one connection") << QByteArrayList{"show\nshow\n"} << true << 1;
        QTest::newRow("followed by more") << QByteArrayList{"sho", "w\nand more"} << false << 1;
        QTest::newRow("another word") << QByteArrayList{"hide\n"} << false << 0;
        QTest::newRow("longer word") << QByteArrayList{"shows\n"} << false << 0;
        QTest::newRow("no newline, hung up") << QByteArrayList{"show"} << true << 0;
        QTest::newRow("nothing, hung up") << QByteArrayList{} << true << 0;
    }
    void aRequestCountsOncePerConnection() {
        QFETCH(QByteArrayList, pieces);
        QFETCH(bool, hangUp);
        QFETCH(int, shows);
        Listening listening(path());
        QVERIFY(listening.channel);
        RawCaller caller(path());
        QVERIFY(caller.connected());
        for (const QByteArray& piece : pieces) {
            QVERIFY(caller.send(piece));
            QCoreApplication::processEvents(); // the channel sees what has come so far
        }
        if (hangUp)
            caller.hangUp();
        QTRY_VERIFY(caller.closedByChannel());
        QCOMPARE(listening.shows, shows);
    }

    void aSilentCallerHoldsUpNoOne() {
        Listening listening(path());
        RawCaller silent(path());
        QVERIFY(silent.connected());
        QCoreApplication::processEvents();
        QVERIFY(ShowChannel::ask(path(), 2000));
        QTRY_COMPARE(listening.shows, 1);
        QVERIFY(!silent.closedByChannel());
    }

    void aSocketLeftByADeadInstanceIsTakenOver() {
        { // bound and never removed, as by an instance that was killed
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path, path().data(), path().size());
            QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            QCOMPARE(::listen(fd, 1), 0);
            ::close(fd);
        }
        QVERIFY(QFile::exists(QString::fromStdString(path())));
        QVERIFY(!ShowChannel::ask(path(), 500)); // nobody answers there

        {
            Listening listening(path());
            QVERIFY(listening.channel);
            QVERIFY(ShowChannel::ask(path(), 2000));
            QTRY_COMPARE(listening.shows, 1);
        }
        // The channel's end removes its socket.
        QVERIFY(!QFile::exists(QString::fromStdString(path())));
        QVERIFY(!ShowChannel::ask(path(), 500));
    }

    void noChannelWhereNoSocketCanBe_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing folder") << folder_.path() + "/missing/show.sock";
        QTest::newRow("longer than an address holds") << folder_.path() + "/" + QString(120, 'x');
        QTest::newRow("empty") << QString();
    }
    void noChannelWhereNoSocketCanBe() {
        QFETCH(QString, path);
        QVERIFY(!Listening(path.toStdString()).channel);
        QVERIFY(!ShowChannel::ask(path.toStdString(), 500));
    }

    void onlyTheOwnerMayConnect() {
        Listening listening(path());
        struct stat status = {};
        QCOMPARE(::stat(path().c_str(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        QCOMPARE(status.st_mode & 0777, mode_t(0600));

        // Past the socket's mode, a process of another user is still turned away by its credentials.
        if (::geteuid() != 0)
            QSKIP("only the superuser can start a process as another user");
        QCOMPARE(::chmod(folder_.path().toLocal8Bit().constData(), 0755), 0);
        QCOMPARE(::chmod(path().c_str(), 0666), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) { // another user: sends the request and waits for the channel to close the connection
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            RawCaller caller(path());
            if (!caller.connected())
                ::_exit(3);
            caller.send("show\n");
            for (int i = 0; i < 10000; ++i) {
                if (caller.closedByChannel())
                    ::_exit(0);
                ::usleep(1000);
            }
            ::_exit(4);
        }
        int ended = 0;
        bool reaped = false;
        QTRY_VERIFY(reaped || (reaped = ::waitpid(child, &ended, WNOHANG) == child));
        QVERIFY(WIFEXITED(ended));
        QCOMPARE(WEXITSTATUS(ended), 0);
        QCOMPARE(listening.shows, 0);
        // Its own user still gets through.
        QVERIFY(ShowChannel::ask(path(), 2000));
        QTRY_COMPARE(listening.shows, 1);
    }
};

QTEST_GUILESS_MAIN(ShowChannelTest)
#include "test_show_channel.moc"
