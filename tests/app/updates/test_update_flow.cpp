// The update flow against a local HTTPS stub with its own certificate authority: the manifest check, the
// download, the signature check with keys made by the release signing tool, and the installer start.

#include "core/clock.h"
#include "sync/run_task.h"
#include "updates/installer_check.h"
#include "updates/update_check.h"
#include "updates/update_checks.h"
#include "updates/update_download.h"
#include "updates/update_error.h"
#include "updates/update_install.h"
#include "wallet/https_stub.h"

#include <QtTest>

#include <qcoro/qcorotask.h>

using testsupport::HttpsStub;

namespace {

// The length is taken from the body itself, so the client knows the total in advance and can work
// out progress. withLength(404, "gone") sends status 404 and Content-Length: 4.
QByteArray withLength(int status, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// No Content-Length: the body runs to the end of the connection.
QByteArray withoutLength(const QByteArray& body) {
    // The end of the body is marked by the stub, which disconnects once the reply is written.
    return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body;
}

// Splitting "GET /version.json?t=5 HTTP/1.1" at the spaces puts the path at index 1, query
// included. value(1) gives an empty array for a head without spaces, where an index would be out
// of range.
QByteArray requestPath(const QByteArray& head) {
    return head.split(' ').value(1);
}

// The text of the UpdateError a coroutine failed with; empty when it succeeded.
QString failureOf(std::exception_ptr error) {
    // A null pointer means the coroutine ended normally. It has to be sorted out first, because
    // rethrowing a null exception_ptr is undefined.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const updates::UpdateError& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        // An exception of another type still counts as a failure, but its text matches none of the
        // messages the tests expect.
        return QStringLiteral("unexpected exception");
    }
}
// The two runners report differently: runVoid hands back the exception pointer itself, while run
// returns a result that carries it in error. The value of a successful task is dropped.
template <class T> QString failureOf(QCoro::Task<T> task) {
    if constexpr (std::is_void_v<T>)
        return failureOf(synctest::runVoid(std::move(task)));
    else
        return failureOf(synctest::run(std::move(task)).error);
}

// A file that cannot be opened reads as empty, so a test can poll for one that another process has
// yet to write.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file. The bytes are flushed when f goes out of scope, before the
// caller uses the file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A stand-in for the installer: a shell script that writes its arguments to a file and stops, padded with a
// comment past the 1 MiB a real installer has at least.
QByteArray fakeInstaller(const QString& argumentsFile) {
    // printf puts the received arguments on lines of their own, which the test later compares. The
    // shell leaves at "exit 0" and does not run into the padding.
    QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argumentsFile.toUtf8() + "'\nexit 0\n";
    // 1'100'000 bytes of padding clear the limit of 1'048'576 without help from the script's own
    // length.
    script += '#' + QByteArray(1'100'000, 'x') + '\n';
    return script;
}

// Runs the release signing tool of the repository.
QString signingTool(const QStringList& arguments, QByteArray* out = nullptr) {
    // Returns an empty text on success and the reason otherwise, and leaves out untouched on
    // failure. VELMORA_SOURCE_DIR must be set, since the tool's path is built from it.
    QProcess p;
    p.start(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/scripts/sign-installer", arguments);
    // This covers a tool that does not start, runs past 30 seconds or exits with an error. The
    // added suffix keeps the returned text from being empty when stderr is, as callers take empty
    // for success.
    if (!p.waitForFinished(30'000) || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError()) + " (sign-installer failed)";
    if (out)
        *out = p.readAllStandardOutput().trimmed();
    return {};
}

} // namespace

// A test starts a stub on loopback, points the update code at it and judges the outcome by what
// came back, which paths were asked for and what lies in a temporary folder. The certificate
// authority and the signing keys are shared; initTestCase makes them before the first test, and
// without them no request would be trusted and no signature would match. The stub runs in the same
// thread as the code under test, so it answers while QCoro::waitFor turns the event loop.
class UpdateFlowTest : public QObject {
    Q_OBJECT

    testsupport::TestCa ca;
    // Holds the private keys and the scratch file of sign(), and is removed together with the test
    // object.
    QTemporaryDir keys;
    QString signerKey;   // base64 public key of the release signer
    QString otherSigner; // a key that did not sign anything here

    // Serves the manifest, the installer and its signature from fixed bytes.
    struct Server {
        HttpsStub stub;
        QByteArray manifest;
        QByteArray installer;
        // Null means the signature address answers 404, which is how a missing signature is
        // played.
        QByteArray signature;
        // Counts only while installerStatus is 200; error replies carry a length regardless.
        bool installerLength = true;
        int installerStatus = 200;
        // Paths in order of arrival with their queries, those answered 404 among them.
        QList<QByteArray> paths;

        bool listen(const testsupport::TestCa& ca) {
            // The lambda reads the fields when a request arrives, so a test may change the
            // manifest after listen(). It holds this, so a Server must stay where it is once it
            // listens.
            stub.respond = [this](const QByteArray& head) {
                const QByteArray path = requestPath(head);
                paths << path;
                // Matched by its beginning because the check appends a time query; the other two
                // addresses are compared whole.
                if (path.startsWith("/version.json"))
                    return withLength(200, manifest);
                // The status is looked at first: with 404 the installer bytes are ignored and a
                // short "gone" is sent.
                if (path == "/files/setup")
                    return installerStatus != 200 ? withLength(installerStatus, "gone")
                           : installerLength      ? withLength(200, installer)
                                                  : withoutLength(installer);
                if (path == "/files/setup.sig" && !signature.isNull())
                    return withLength(200, signature);
                return withLength(404, "not here");
            };
            return stub.listen(ca);
        }
        // The port is known once the stub listens, so this and offer() are called after listen().
        QUrl manifestUrl() const { return QUrl(stub.url() + "/version.json"); }
        // The default version is above the running 1.0.0, so the version alone does not get the
        // offer refused. Both notes stay empty.
        UpdateInfo offer(const QString& version = "1.2.0") const {
            return {version, stub.url() + "/files/setup", {}, {}};
        }
    };

    // Signs bytes with the release key through the signing tool.
    QByteArray sign(const QByteArray& bytes, const QString& key = "release.pem") {
        // One scratch file serves all calls. The tool leaves its result beside it as
        // "to-sign.sig", which is read back before another call can replace it.
        const QString file = keys.filePath("to-sign");
        // A failure gives a null array, which Server would then serve as a missing signature.
        if (!writeFile(file, bytes) || !signingTool({"sign", keys.filePath(key), file}).isEmpty())
            return {};
        return readFile(file + ".sig");
    }

private slots:
    void initTestCase() {
        const QString err = ca.make();
        if (!err.isEmpty())
            QFAIL(qPrintable(err));
        // Comes after make(), which fills in the certificate, and before any request, since
        // requests take the default configuration as it is when they are made.
        ca.trustInProcess();
        QByteArray out;
        QString failure = signingTool({"keygen", keys.filePath("release.pem")}, &out);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // keygen prints the public key and keeps the private one in the file named on its command
        // line.
        signerKey = QString::fromLatin1(out);
        failure = signingTool({"keygen", keys.filePath("other.pem")}, &out);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        otherSigner = QString::fromLatin1(out);
        // The mask picks the read bits of group and others, and none may be set on a private key.
        QCOMPARE(QFileInfo(keys.filePath("release.pem")).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    void checkReadsTheManifestWithTheTime() {
        // The clock is set in microseconds and the query carries milliseconds:
        // 1'767'225'600'123'000 / 1000 gives the t=1767225600123 expected below.
        ScopedManualClock clock(LocalDateTime::fromEpochMicros(1'767'225'600'123'000));
        Server server;
        server.manifest = R"({"version":"1.2","windows":"/files/setup","notes_en":"Faster"})";
        QVERIFY(server.listen(ca));
        const auto offer = QCoro::waitFor(updates::checkForUpdate(server.manifestUrl()));
        QVERIFY(offer);
        QCOMPARE(offer->installerUrl, server.stub.url() + "/files/setup");
        QCOMPARE(offer->notesEn, QStringLiteral("Faster"));
        QCOMPARE(server.paths, QList<QByteArray>{"/version.json?t=1767225600123"});
    }

    void checkOffersNothing_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::newRow("running version") << QByteArray(R"({"version":"1.0.0","windows":"/files/setup"})");
        QTest::newRow("older version") << QByteArray(R"({"version":"0.9.0","windows":"/files/setup"})");
        QTest::newRow("plain http") << QByteArray("{\"version\":\"1.2\",\"windows\":\"http://127.0.0.1/files/setup\"}");
        QTest::newRow("broken json") << QByteArray(R"({"version":"1.2",)");
    }

    void checkOffersNothing() {
        QFETCH(QByteArray, manifest);
        Server server;
        server.manifest = manifest;
        QVERIFY(server.listen(ca));
        QVERIFY(!QCoro::waitFor(updates::checkForUpdate(server.manifestUrl())));
        // One request shows that the manifest was fetched and then turned down; a failed
        // connection would also give no offer.
        QCOMPARE(server.stub.requests, 1);
    }

    void checkFailuresOfferNothing() {
        HttpsStub notFound;
        // The body would be a valid offer of a newer version, so the status alone has to rule it
        // out.
        notFound.respond = [](const QByteArray&) { return withLength(404, R"({"version":"9.0","windows":"/s"})"); };
        QVERIFY(notFound.listen(ca));
        QVERIFY(!QCoro::waitFor(updates::checkForUpdate(QUrl(notFound.url() + "/version.json"))));

        // With respond unset the stub counts the request and leaves the connection open.
        HttpsStub silent; // takes the request and never answers
        QVERIFY(silent.listen(ca));
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!QCoro::waitFor(updates::checkForUpdate(QUrl(silent.url() + "/version.json"), {2'000, 300, 0})));
        // The connection stays open, so it is the time limit that ends the wait, in under 2
        // seconds.
        QVERIFY(waited.elapsed() < 2'000);
        QCOMPARE(silent.requests, 1);

        // Not https, or no address at all: nothing is even asked.
        QVERIFY(!QCoro::waitFor(updates::checkForUpdate(QUrl("http://127.0.0.1:9/version.json"))));
        QVERIFY(!QCoro::waitFor(updates::checkForUpdate(QUrl())));
    }

    void downloadWithLengthReportsProgress() {
        QTemporaryDir folder;
        Server server;
        server.installer = QByteArray(3 * 1024 * 1024, 'i');
        QVERIFY(server.listen(ca));
        // An older file of that name, and a link someone left there: both give way to a new file of our own.
        QVERIFY(writeFile(folder.filePath("elsewhere"), "keep me"));
        // The first argument is the target and the second the link. Writing through the link would
        // overwrite "elsewhere", which is read again below.
        QVERIFY(QFile::link(folder.filePath("elsewhere"), folder.filePath("VelmoraAI-Setup-1.2.0")));

        QList<double> fractions;
        const QString file = QCoro::waitFor(updates::downloadUpdate(
            server.offer(), [&](double f) { fractions << f; }, folder.path()));
        QCOMPARE(file, folder.filePath("VelmoraAI-Setup-1.2.0"));
        QVERIFY(!QFileInfo(file).isSymLink());
        QCOMPARE(readFile(file), server.installer);
        QCOMPARE(readFile(folder.filePath("elsewhere")), QByteArray("keep me"));
        // Qt reports the owner's rights a second time as those of the current user, so mode 0600
        // shows as these four flags. There is no execute bit yet; installUpdate sets it later.
        QCOMPARE(QFileInfo(file).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QVERIFY(!fractions.isEmpty());
        // The last report is exactly 1.0 and the first is above 0, so there is no opening call
        // with nothing received. Equal neighbours would pass the sorting check.
        QCOMPARE(fractions.last(), 1.0);
        QVERIFY(std::is_sorted(fractions.begin(), fractions.end()));
        QVERIFY(fractions.first() > 0.0);
    }

    void downloadWithoutLengthReportsNothing() {
        QTemporaryDir folder;
        Server server;
        // Ten bytes over the minimum, so the size check lets it through.
        server.installer = QByteArray(1024 * 1024 + 10, 'i');
        server.installerLength = false;
        QVERIFY(server.listen(ca));
        int calls = 0;
        const QString file = QCoro::waitFor(updates::downloadUpdate(
            server.offer(), [&](double) { ++calls; }, folder.path()));
        // Without a total there is no fraction to give, so the callback is left alone, yet the
        // file arrives whole.
        QCOMPARE(calls, 0);
        QCOMPARE(QFileInfo(file).size(), server.installer.size());
    }

    void downloadFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("message");
        // The size column does not matter in the two status rows, as Server sends "gone" there.
        QTest::newRow("not found") << 404 << 0 << "status 404";
        QTest::newRow("server error") << 500 << 0 << "status 500";
        QTest::newRow("500 KB") << 200 << 500 * 1024 << "download too small";
        // 1'048'575 bytes fail, which fixes the minimum at 1'048'576 or more.
        QTest::newRow("one byte under 1 MiB") << 200 << 1024 * 1024 - 1 << "download too small";
    }

    void downloadFailures() {
        QFETCH(int, status);
        QFETCH(int, size);
        QFETCH(QString, message);
        QTemporaryDir folder;
        Server server;
        server.installerStatus = status;
        server.installer = QByteArray(size, 'i');
        QVERIFY(server.listen(ca));
        // The progress callback is empty here, so downloadUpdate has to do without one.
        QCOMPARE(failureOf(updates::downloadUpdate(server.offer(), {}, folder.path())), message);
        // A failed download leaves no partial file behind.
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void signatureCheck_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("good") << "good";
        QTest::newRow("missing") << "missing";
        QTest::newRow("other key") << "other key";
        QTest::newRow("another file's") << "another file";
        QTest::newRow("garbage") << "garbage";
        QTest::newRow("no signer configured") << "no signer";
    }

    void signatureCheck() {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        Server server;
        // Large enough for the download to succeed in all rows, which leaves the decision to
        // verifyInstaller.
        server.installer = QByteArray(1024 * 1024 + 512, 's');
        // "missing" has no branch and keeps the null signature. "another file" signs the installer
        // plus one byte, giving a genuine signature of the right key over the wrong content.
        if (kind == "good" || kind == "no signer")
            server.signature = sign(server.installer);
        else if (kind == "other key")
            server.signature = sign(server.installer, "other.pem");
        else if (kind == "another file")
            server.signature = sign(server.installer + "!");
        else if (kind == "garbage")
            server.signature = QByteArray(64, 'g');
        // Guards the refusal rows: if the signing tool failed, they would be refused for lack of a
        // signature and pass for the wrong reason.
        QVERIFY(kind == "missing" || server.signature.size() == 64);
        QVERIFY(server.listen(ca));

        const QString file = QCoro::waitFor(updates::downloadUpdate(server.offer(), {}, folder.path()));
        const bool passed =
            failureOf(updates::verifyInstaller(server.offer(), file, kind == "no signer" ? "" : signerKey)).isEmpty();
        QCOMPARE(passed, kind == "good");
        // verifyInstaller deletes a file it refuses and keeps one it accepts.
        QCOMPARE(QFile::exists(file), passed);
        // The signature's address is the installer's with ".sig" appended.
        QVERIFY(server.paths.contains("/files/setup.sig"));
    }

    void goodUpdateStartsTheInstallerAndQuits() {
        QTemporaryDir folder;
        Server server;
        server.installer = fakeInstaller(folder.filePath("arguments.txt"));
        server.signature = sign(server.installer);
        QVERIFY(server.listen(ca));

        QStringList order;
        updates::InstallSteps steps;
        steps.folder = folder.path();
        steps.signer = signerKey;
        steps.progress = [](double) {};
        steps.save = [&] { order << "save"; };
        // co_return makes the lambda a coroutine. Its captures live in the closure inside steps,
        // so steps has to outlive the running task.
        steps.sync = [&]() -> QCoro::Task<void> {
            order << "sync";
            co_return;
        };
        steps.quit = [&] { order << "quit"; };
        QCOMPARE(failureOf(updates::installUpdate(server.offer(), steps)), QString());
        // Data is saved before it is synced, and quitting comes last, when nothing is left to do.
        QCOMPARE(order, (QStringList{"save", "sync", "quit"}));
        // The script runs as a process of its own and may finish after installUpdate returns, so
        // the file is polled.
        QTRY_COMPARE(readFile(folder.filePath("arguments.txt")),
                     QByteArray("/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n"));
        QVERIFY(QFileInfo(folder.filePath("VelmoraAI-Setup-1.2.0")).permissions() & QFile::ExeOwner);
    }

    void refusedUpdatesRunNothing_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("isSigned");
        QTest::newRow("unsigned") << "1.2.0" << false;
        // A genuine signature is not enough: an old release, correctly signed, must not be
        // installed over the same or a later version.
        QTest::newRow("running version, signed") << "1.0.0" << true;
        QTest::newRow("older version, signed") << "0.9.0" << true;
    }

    void refusedUpdatesRunNothing() {
        QFETCH(QString, version);
        QFETCH(bool, isSigned);
        QTemporaryDir folder;
        Server server;
        server.installer = fakeInstaller(folder.filePath("arguments.txt"));
        if (isSigned)
            server.signature = sign(server.installer);
        QVERIFY(server.listen(ca));
        bool saved = false;
        bool quit = false;
        updates::InstallSteps steps;
        steps.folder = folder.path();
        steps.signer = signerKey;
        steps.save = [&] { saved = true; };
        steps.quit = [&] { quit = true; };
        QVERIFY(!failureOf(updates::installUpdate(server.offer(version), steps)).isEmpty());
        QVERIFY(!saved && !quit);
        // Gives an installer started by mistake time to write its file; checking at once could
        // miss it.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(folder.filePath("arguments.txt")));
        QVERIFY(!QFile::exists(folder.filePath("VelmoraAI-Setup-" + version)));
    }

    void checksRunOnScheduleAndOfferAVersionOnce() {
        Server server;
        server.manifest = R"({"version":"1.2","windows":"/files/setup"})";
        QVERIFY(server.listen(ca));
        QStringList offered;
        const QUrl manifest = server.manifestUrl();
        // The address is captured by value, while the manifest behind it is read per request, so
        // the changes below reach the next check.
        updates::UpdateChecks checks([manifest] { return updates::checkForUpdate(manifest); },
                                     [&](const UpdateInfo& info) { offered << info.version; });
        checks.start();
        // start() arms both timers: one shot after 8 seconds, then a repeat every 21'600'000 ms,
        // which is 6 hours. The test calls checkNow() itself instead of waiting for them.
        QCOMPARE(checks.firstTimer()->interval(), 8'000);
        QVERIFY(checks.firstTimer()->isSingleShot() && checks.firstTimer()->isActive());
        QCOMPARE(checks.repeatTimer()->interval(), 21'600'000);
        QVERIFY(!checks.repeatTimer()->isSingleShot() && checks.repeatTimer()->isActive());

        QCoro::waitFor(checks.checkNow());
        QCoro::waitFor(checks.checkNow()); // "Later" was the answer: the same version is not offered again
        QCOMPARE(offered, QStringList{"1.2"});
        // A failed installation makes checks forget that 1.2 was offered, so the next check offers
        // it again.
        checks.installFailed(); // e.g. the download was too small
        QCoro::waitFor(checks.checkNow());
        QCOMPARE(offered, (QStringList{"1.2", "1.2"}));
        server.manifest = R"({"version":"1.3","windows":"/files/setup"})";
        QCoro::waitFor(checks.checkNow());
        QCOMPARE(offered, (QStringList{"1.2", "1.2", "1.3"}));
        server.manifest = R"({"version":"1.0.0","windows":"/files/setup"})"; // a replayed old manifest
        QCoro::waitFor(checks.checkNow());
        // 1.0.0 is the running version and makes no offer, so the count stays at three.
        QCOMPARE(offered.size(), 3);
    }
};

QTEST_GUILESS_MAIN(UpdateFlowTest)
#include "test_update_flow.moc"
