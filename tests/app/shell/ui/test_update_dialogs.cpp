// The offer and progress dialogs, and the whole update flow of a notebook screen against a local HTTPS stub:
// the offer, "Update now", the progress dialog, the installer start and "quit" on the window channel.

#include "core/app_context.h"
#include "core/app_storage.h"
#include "core/clock.h"
#include "core/screen_state.h"
#include "core/ui/notice_bar.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "shell/ui/app_root.h"
#include "shell/ui/screen_updates.h"
#include "shell/ui/tarnwick_screen.h"
#include "shell/ui/update_dialogs.h"
#include "updates/update_check.h"
#include "wallet/https_stub.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

using testsupport::HttpsStub;

namespace {

// Keeps a picture only when VELMORA_SHOT_DIR is set; the wait runs either way.
void shoot(QWidget& w, const QString& name) {
    QTest::qWait(50); // deferred layouts first
    const QString dir = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// A complete HTTP answer for the stub. The length is taken from the body given, so a shortened
// installer still arrives as a well-formed reply, and only the checks after the download can tell
// that it is wrong.
QByteArray reply(const QByteArray& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

// Runs the signing script and returns what it printed, trimmed. A non-zero exit code gives an
// empty string, which callers treat as failure. VELMORA_SOURCE_DIR must point at the source tree.
QString runTool(const QStringList& arguments) {
    QProcess p;
    p.start(qEnvironmentVariable("VELMORA_SOURCE_DIR") + "/scripts/sign-installer", arguments);
    p.waitForFinished(30'000);
    return p.exitCode() == 0 ? QString::fromLatin1(p.readAllStandardOutput().trimmed()) : QString();
}

// A missing file reads as empty, which lets a test poll for a file that another process has yet to
// write.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestUpdateDialogs : public QObject {
    Q_OBJECT
    QTemporaryDir home;
    // Issues the certificates for the local HTTPS stub, which is handed this object when it starts
    // to listen.
    testsupport::TestCa ca;
    engine::MessageHub hub;
    std::unique_ptr<engine::MethodChannel> hostChannel;
    // Just the method names: the update flow is checked by which calls reach the host, not by
    // their arguments.
    QStringList hostCalls;

private slots:
    void initTestCase() {
        qputenv("APPDATA", home.filePath("appdata").toLocal8Bit());
        AppStorage::init();
        TarnwickApp::applyTheme();
        // make() reports trouble as text, so an empty string means success. It must come before
        // trustInProcess(), which makes this process accept the stub's certificate.
        const QString err = ca.make();
        QVERIFY2(err.isEmpty(), qPrintable(err));
        ca.trustInProcess();
        AppContext::instance().messenger = &hub.appSide();
        hostChannel = std::make_unique<engine::MethodChannel>(hub.hostSide(), "notebook/window");
        hostChannel->setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodResult& result) {
            hostCalls << QString::fromStdString(call.method);
            result.success();
        });
    }

    // The context must not keep a pointer to the hub, which is destroyed with this object.
    void cleanupTestCase() { AppContext::instance().messenger = nullptr; }

    void offerDialogInBothLanguages() {
        TarnwickScreen screen(true);
        screen.resize(1024, 640);
        screen.show();
        const UpdateInfo info{"1.2.0", "https://u.test/s", "تحسينات في المزامنة", "Faster sync"};
        auto* offer = new UpdateOfferDialog(&screen, info, true);
        // Starts as true so that the check after "Later" passes only if finished() really
        // delivered false.
        bool answer = true;
        connect(offer, &PaperDialog::finished, this, [&](bool yes) { answer = yes; });
        offer->open();
        QCOMPARE(offer->title(), QStringLiteral("A new version is available"));
        QCOMPARE(offer->findChild<QLabel*>("offerLine")->text(),
                 QStringLiteral("Version 1.2.0 is ready (you have 1.0.0)."));
        QCOMPARE(offer->findChild<QLabel*>("offerNotes")->text(), QStringLiteral("Faster sync"));
        QCOMPARE(offer->updateButton()->text(), QStringLiteral("Update now"));
        shoot(screen, "update-offer-en");
        offer->laterButton()->click();
        QVERIFY(!answer);

        // The last two fields are the Arabic and the English notes; both are empty here.
        auto* arabic = new UpdateOfferDialog(&screen, {"1.2.0", "https://u.test/s", "", ""}, false);
        arabic->open();
        QCOMPARE(arabic->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(arabic->findChild<QLabel*>("offerLine")->text(), QStringLiteral("الإصدار 1.2.0 جاهز (لديك 1.0.0)."));
        QVERIFY(!arabic->findChild<QLabel*>("offerNotes")); // no notes, no line for them
        QCOMPARE(arabic->laterButton()->text(), QStringLiteral("لاحقاً"));
        shoot(screen, "update-offer-ar");
        QTest::keyClick(arabic, Qt::Key_Escape); // counts as "Later"
        QVERIFY(!arabic->isOpen());
    }

    void progressDialogCannotBeDismissed() {
        TarnwickScreen screen(false);
        screen.resize(1024, 640);
        screen.show();
        auto* progress = new UpdateProgressDialog(&screen, false);
        progress->open();
        QCOMPARE(progress->title(), QStringLiteral("جارٍ تنزيل التحديث…"));
        // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator instead of a
        // share.
        QCOMPARE(progress->bar()->maximum(), 0); // running without a known value
        QCOMPARE(progress->percent()->text(), QStringLiteral("0%"));
        QCOMPARE(progress->bar()->width(), UpdateProgressDialog::barWidth);
        shoot(screen, "update-progress-0-ar");
        QTest::keyClick(progress, Qt::Key_Escape);
        // A click near the corner, away from the dialog's content, must be ignored just as Escape
        // is.
        QTest::mouseClick(progress, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(progress->isOpen());

        progress->setFraction(0.004); // shows the fraction, rounds to 0 %
        // The first fraction switches the bar from busy to a scale of 0 to 1000, fine enough to
        // move between whole percents.
        QCOMPARE(progress->bar()->maximum(), 1000);
        QCOMPARE(progress->percent()->text(), QStringLiteral("0%"));
        progress->setFraction(0.425);
        QCOMPARE(progress->bar()->value(), 425);
        // 42.5 % is shown as 43 while the bar stands at 425: the label rounds, the bar keeps the
        // finer value.
        QCOMPARE(progress->percent()->text(), QStringLiteral("43%"));
        shoot(screen, "update-progress-43-ar");
        progress->done(true);
    }

    // Runs the flow twice over one stub: first with a truncated installer, which must be refused
    // and cleaned up, then with the full one, which must be started and followed by "quit".
    void screenOffersInstallsAndQuits() {
        QTemporaryDir folder;
        // The tool writes the private key into the folder and prints the key that is later given
        // to updates->signer.
        const QString key = runTool({"keygen", folder.filePath("signer.pem")});
        QVERIFY(!key.isEmpty());
        // The fake installer records its arguments; padded past the 1 MiB of a real one.
        QByteArray installer =
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + folder.filePath("args").toUtf8() + "'\nexit 0\n#";
        // 1 MiB is 1,048,576 bytes, so 1,100,000 of padding is enough. The script's last "#" turns
        // the padding into a comment, and "exit 0" stands before it anyway.
        installer += QByteArray(1'100'000, 'x') + '\n';
        QFile out(folder.filePath("installer"));
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(installer) == installer.size());
        out.close();
        // Signing comes after the file is closed, so the signature covers all its bytes. The tool
        // leaves it beside the installer as installer.sig.
        QVERIFY(!runTool({"sign", folder.filePath("signer.pem"), folder.filePath("installer")}).isEmpty());
        const QByteArray signature = readFile(folder.filePath("installer.sig"));

        // 512,000 bytes of more than 1,100,000. The stub's answer function holds this variable by
        // reference, so assigning to it later changes what is served.
        QByteArray served = installer.left(500 * 1024); // first a cut-off file, then the real one
        HttpsStub stub;
        stub.respond = [&](const QByteArray& head) {
            // The request line reads "GET /setup HTTP/1.1", so the second word is the path.
            const QByteArray path = head.split(' ').value(1);
            if (path.startsWith("/version.json"))
                return reply(R"({"version":"1.2.0","windows":"/setup","notes_en":"Faster"})");
            if (path == "/setup")
                return reply(served);
            // The same signature is served in both rounds; it matches only the full installer.
            if (path == "/setup.sig")
                return reply(signature);
            return QByteArray("HTTP/1.1 404 X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        };
        QVERIFY(stub.listen(ca));

        TarnwickScreen screen(true);
        screen.resize(1366, 788);
        screen.show();
        const QUrl manifest(stub.url() + "/version.json");
        auto* updates =
            new ScreenUpdates(&screen, screen.state(), [manifest] { return updates::checkForUpdate(manifest); });
        // Folder and signer are set before the first check, so downloads land in the temporary
        // folder and are checked against the test's own key.
        updates->folder = folder.filePath("tmp");
        QDir().mkpath(updates->folder);
        updates->signer = key;

        // Runs the event loop until the check has finished, so the offer is already on top in the
        // next line.
        QCoro::waitFor(updates->checks().checkNow());
        auto* offer = qobject_cast<UpdateOfferDialog*>(PaperDialog::topmost(&screen));
        QVERIFY(offer);
        offer->updateButton()->click();
        QVERIFY(updates->progressDialog());
        QTRY_VERIFY(!updates->progressDialog());
        auto* bar = screen.findChild<NoticeBar*>();
        QTRY_VERIFY(bar && bar->isVisible());
        QCOMPARE(bar->text(), QStringLiteral("Could not download the update. We will try later."));
        QCOMPARE(bar->tone(), NoticeTone::Failure);
        // A failed download must not count as an offer made, or the second check below would stay
        // silent about 1.2.0.
        QVERIFY(!updates->checks().lastOffered()); // offered again at the next check
        // The refused download must not leave a partial file behind.
        QVERIFY(QDir(updates->folder).isEmpty());

        served = installer;
        hostCalls.clear();
        QCoro::waitFor(updates->checks().checkNow());
        offer = qobject_cast<UpdateOfferDialog*>(PaperDialog::topmost(&screen));
        QVERIFY(offer);
        offer->updateButton()->click();
        // The fake installer runs as a process of its own and writes one argument per line, so its
        // file is polled.
        QTRY_COMPARE(readFile(folder.filePath("args")), QByteArray("/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n"));
        // The whole list is compared: "quit" has to arrive exactly once, with no other call beside
        // it.
        QTRY_COMPARE(hostCalls, QStringList{"quit"});
        QVERIFY(!updates->progressDialog());
    }
};

QTEST_MAIN(TestUpdateDialogs)
#include "test_update_dialogs.moc"
