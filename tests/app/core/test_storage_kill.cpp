// A process that saves the document in a loop is killed with SIGKILL at random moments, a few hundred
// times. After every kill the document must parse and be the last text a save reported done, or the
// one that save was writing when the kill came; the backup, when present, must be an earlier complete text.
// The same for saves on the save thread, handed over faster than the disk takes them: the document is then the
// last one written or the newer one being written.

#include "core/app_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <random>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Texts of very different sizes (up to 200 kB), so kills land inside writes of all lengths.
std::string documentText(int seq) {
    static const std::string chunk = "سطر line ";
    const std::size_t length = std::size_t(seq) * 7919 % 200000;
    std::string pad;
    pad.reserve(length + chunk.size());
    while (pad.size() < length)
        pad += chunk;
    return "{\n \"version\": 1,\n \"seq\": " + std::to_string(seq) + ",\n \"pad\": \"" + pad + "\"\n}";
}

// The number a text was made from, read from its fixed head; -1 for anything else.
int seqOf(const QByteArray& text) {
    int seq = -1;
    return std::sscanf(text.constData(), "{\n \"version\": 1,\n \"seq\": %d,", &seq) == 1 ? seq : -1;
}

constexpr int kReady = -1;

// The child continues from the document on disk; the storage it inherited from the test already knows the file.
[[noreturn]] void saveForever(int reportFd) {
    int seq = 0;
    QFile current(*AppStorage::file());
    if (current.open(QIODevice::ReadOnly))
        seq = seqOf(current.readAll()) + 1;
    if (::write(reportFd, &kReady, sizeof kReady) != sizeof kReady)
        ::_exit(3);
    for (;; ++seq) {
        if (AppStorage::save(documentText(seq)) && ::write(reportFd, &seq, sizeof seq) != sizeof seq)
            ::_exit(3);
    }
}

// The same through the save thread: texts are handed over without waiting, and a save is reported once the
// storage says it reached the disk.
[[noreturn]] void saveForeverInBackground(int reportFd) {
    int seq = 0;
    QFile current(*AppStorage::file());
    if (current.open(QIODevice::ReadOnly))
        seq = seqOf(current.readAll()) + 1;
    if (::write(reportFd, &kReady, sizeof kReady) != sizeof kReady)
        ::_exit(3);
    int reported = -1;
    for (;; ++seq) {
        AppStorage::saveInBackground(std::make_shared<const std::string>(documentText(seq)));
        const auto written = AppStorage::lastWritten();
        const int done = written ? seqOf(QByteArray::fromStdString(*written)) : -1;
        if (done > reported) {
            reported = done;
            if (::write(reportFd, &done, sizeof done) != sizeof done)
                ::_exit(3);
        }
    }
}

using Saver = void (*)(int);
} // namespace

class TestStorageKill : public QObject {
    Q_OBJECT
private slots:
    void killedSaverNeverLeavesABrokenDocument_data() {
        QTest::addColumn<bool>("background");
        QTest::newRow("saves on the caller's thread") << false;
        QTest::newRow("saves on the save thread") << true;
    }
    void killedSaverNeverLeavesABrokenDocument() {
        QFETCH(bool, background);
        const Saver saver = background ? saveForeverInBackground : saveForever;
        // A memory file system where there is one: a kill tests the rename sequence, not the disk, and the disk's
        // flushes would make each save take tens of milliseconds.
        const bool shm = QFileInfo("/dev/shm").isDir() && QFileInfo("/dev/shm").isWritable();
        QTemporaryDir tmp(shm ? QString("/dev/shm/velmora-kill-XXXXXX") : QDir::tempPath() + "/velmora-kill-XXXXXX");
        QVERIFY(tmp.isValid());
        qputenv("APPDATA", tmp.path().toUtf8());
        const QString file = tmp.path() + "/Tarnwick/notebook_data.json";
        AppStorage::reload(); // makes the folder; the children inherit the storage
        std::mt19937 rng(20260305);
        std::uniform_int_distribution<int> delayMicros(0, 4000), savesBeforeKill(0, 2);
        const pid_t parent = ::getpid();
        int onDisk = -1; // the seq of the document after the previous round, -1 before the first
        int rounds = 0, savesSeen = 0;
        for (; rounds < 300; ++rounds) {
            int fds[2];
            QCOMPARE(::pipe(fds), 0);
            const pid_t pid = ::fork();
            QVERIFY(pid >= 0);
            if (pid == 0) {
                // Never outlive the test, whatever happens to it.
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (::getppid() != parent)
                    ::_exit(2);
                ::close(fds[0]);
                saver(fds[1]);
            }
            ::close(fds[1]);
            // Starting a child costs more than a save, so the kill is timed from the child's own progress: after it
            // is ready and has finished 0 to 2 saves, at a random moment up to a few saves later.
            int lastReported = onDisk, report = 0;
            QCOMPARE(::read(fds[0], &report, sizeof report), ssize_t(sizeof report));
            QCOMPARE(report, kReady);
            for (int wait = savesBeforeKill(rng); wait > 0; --wait) {
                QCOMPARE(::read(fds[0], &report, sizeof report), ssize_t(sizeof report));
                lastReported = report;
                ++savesSeen;
            }
            ::usleep(useconds_t(delayMicros(rng)));
            ::kill(pid, SIGKILL);
            int status = 0;
            QCOMPARE(::waitpid(pid, &status, 0), pid);
            QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the saver ended on its own");

            while (::read(fds[0], &report, sizeof report) == sizeof report) {
                lastReported = report;
                ++savesSeen;
            }
            ::close(fds[0]);

            QFile f(file);
            if (!f.exists()) {
                QCOMPARE(onDisk, -1); // killed before the very first save finished
                QCOMPARE(lastReported, -1);
                continue;
            }
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY2(notebook::Document::parse(text.toStdString())->kind() == notebook::Document::Kind::Object,
                     qPrintable(QString("round %1: the document does not parse").arg(rounds)));
            const int found = seqOf(text);
            // The save thread writes the newest text handed over, which may be several texts further on.
            const bool expected =
                background ? found >= lastReported : found == lastReported || found == lastReported + 1;
            QVERIFY2(expected,
                     qPrintable(
                         QString("round %1: document %2, last reported %3").arg(rounds).arg(found).arg(lastReported)));
            QCOMPARE(text, QByteArray::fromStdString(documentText(found)));

            QFile bak(file + ".bak");
            if (bak.open(QIODevice::ReadOnly)) {
                const QByteArray old = bak.readAll();
                const int bakSeq = seqOf(old);
                QVERIFY(bakSeq <= found); // equal when the kill came between the backup and the rename
                QCOMPARE(old, QByteArray::fromStdString(documentText(bakSeq)));
            }
            onDisk = found;
        }
        qInfo("%d kills, %d saves completed, last document %d", rounds, savesSeen, onDisk);
        QVERIFY(savesSeen > rounds); // the kills did land among running saves
        qunsetenv("APPDATA");
    }
};

QTEST_GUILESS_MAIN(TestStorageKill)
#include "test_storage_kill.moc"
