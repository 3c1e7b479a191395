// Version comparison and reading the update manifest: which manifests make an offer, and with which address.

#include "updates/update_info.h"

#include <QtTest>

// The version and manifest functions are called directly with fixed text, without network or
// clock. The running version is passed in as 1.0.0, so the rows hold whatever the build's version
// is; runningVersionIsTheBuilds is the test that has to change with a release.
class UpdateManifestTest : public QObject {
    Q_OBJECT

private slots:
    void compareVersions_data() {
        QTest::addColumn<QString>("remote");
        // The sign of remote against 1.0.0: 1 for newer, 0 for equal, -1 for older.
        QTest::addColumn<int>("sign");
        QTest::newRow("same") << "1.0.0" << 0;
        QTest::newRow("patch newer") << "1.0.1" << 1;
        // A missing piece counts as 0, so "1.1" is read as 1.1.0 and "1.0" as 1.0.0.
        QTest::newRow("two pieces newer") << "1.1" << 1;
        QTest::newRow("two pieces equal") << "1.0" << 0;
        QTest::newRow("build suffix equal") << "1.0.0+5" << 0;
        // The suffix is left out of the comparison, so a pre-release ranks equal to its release
        // and not below it.
        QTest::newRow("pre-release suffix equal") << "1.0.0-beta" << 0;
        QTest::newRow("older") << "0.9.9" << -1;
        QTest::newRow("fourth number ignored") << "1.0.0.9" << 0;
        QTest::newRow("numbers, not text") << "1.0.10" << 1;
        QTest::newRow("major wins") << "2.0.0" << 1;
        // Read as 1.0.5, which is above 1.0.0. "latest" below becomes 0.0.0 by the same rule and
        // so is older.
        QTest::newRow("not a number counts 0") << "1.x.5" << 1;
        QTest::newRow("all text") << "latest" << -1;
        QTest::newRow("empty") << "" << -1;
    }

    void compareVersions() {
        QFETCH(QString, remote);
        QFETCH(int, sign);
        const int result = updates::compareVersions(remote, u"1.0.0");
        // Reduced to its sign, so the function's result may have any size.
        QCOMPARE(result > 0 ? 1 : result < 0 ? -1 : 0, sign);
    }

    void runningVersionIsTheBuilds() {
        QCOMPARE(updates::runningVersion(), QStringLiteral("1.0.0"));
        // With one argument the comparison is against the running version.
        QCOMPARE(updates::compareVersions(u"1.0.1"), 1);
    }

    void manifest_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("installer"); // empty: no offer
        // Relative addresses resolve against the manifest's own address in manifest(): its last
        // segment, version.json, and its query give way to the new name.
        const QString base = "https://updates.test/app/";
        QTest::newRow("absolute https") << QByteArray("{\"version\":\"1.2\",\"windows\":\"https://cdn.test/s.exe\"}")
                                        << "https://cdn.test/s.exe";
        QTest::newRow("path from the root")
            << QByteArray(R"({"version":"1.2","windows":"/dl/setup.exe"})") << "https://updates.test/dl/setup.exe";
        QTest::newRow("beside the manifest")
            << QByteArray(R"({"version":"1.2","windows":"setup.exe"})") << base + "setup.exe";
        // The host is replaced but the scheme comes from the manifest, so this stays https.
        QTest::newRow("scheme-relative") << QByteArray("{\"version\":\"1.2\",\"windows\":\"//cdn.test/s.exe\"}")
                                         << "https://cdn.test/s.exe";
        QTest::newRow("plain http") << QByteArray("{\"version\":\"1.2\",\"windows\":\"http://cdn.test/s.exe\"}") << "";
        QTest::newRow("other scheme") << QByteArray("{\"version\":\"1.2\",\"windows\":\"file:///tmp/s.exe\"}") << "";
        QTest::newRow("running version") << QByteArray(R"({"version":"1.0.0","windows":"/s.exe"})") << "";
        QTest::newRow("older version") << QByteArray(R"({"version":"0.9","windows":"/s.exe"})") << "";
        QTest::newRow("no version") << QByteArray(R"({"windows":"/s.exe"})") << "";
        QTest::newRow("no installer") << QByteArray(R"({"version":"1.2"})") << "";
        // A JSON number is not taken for a version, even where its digits would make a newer one.
        QTest::newRow("version a number") << QByteArray(R"({"version":1.2,"windows":"/s.exe"})") << "";
        QTest::newRow("installer a list") << QByteArray(R"({"version":"1.2","windows":["/s.exe"]})") << "";
        // Notes may be absent, but notes of the wrong type void the whole manifest.
        QTest::newRow("notes of the wrong type")
            << QByteArray(R"({"version":"1.2","windows":"/s.exe","notes_en":7})") << "";
        // The version becomes part of the downloaded file's name, so a separator in it could lead
        // out of the folder. 2.0 is newer, so the refusal is due to the path alone.
        QTest::newRow("version with a path") << QByteArray(R"({"version":"2.0/../../x","windows":"/s.exe"})") << "";
        QTest::newRow("version with a backslash") << QByteArray(R"({"version":"2.0\\..\\x","windows":"/s.exe"})") << "";
        QTest::newRow("not an object") << QByteArray(R"(["1.2","/s.exe"])") << "";
        QTest::newRow("not json") << QByteArray("<html>") << "";
        // 0xC3 opens a two-byte sequence and 0x28 cannot continue one.
        QTest::newRow("invalid utf-8") << QByteArray("{\"version\":\"1.2\",\"windows\":\"/s\xC3\x28\"}") << "";
        QTest::newRow("empty") << QByteArray() << "";
    }

    void manifest() {
        QFETCH(QByteArray, body);
        QFETCH(QString, installer);
        const auto offer = updates::parseManifest(body, QUrl("https://updates.test/app/version.json?t=5"), u"1.0.0");
        // No offer is turned into an empty text to match the rows' marker.
        QCOMPARE(offer ? offer->installerUrl : QString(), installer);
    }

    void manifestKeepsVersionAndNotes() {
        const QByteArray body =
            R"({"version":"1.3.0+7","windows":"/s.exe","notes_ar":"إصلاحات","notes_en":"Fixes","extra":{"x":1}})";
        const auto offer = updates::parseManifest(body, QUrl("https://u.test/version.json"), u"1.0.0");
        QVERIFY(offer);
        // The version is kept as written, "+7" included, although comparing ignores the suffix.
        // The unknown "extra" field does no harm.
        QCOMPARE(offer->version, QStringLiteral("1.3.0+7"));
        QCOMPARE(offer->notesAr, QStringLiteral("إصلاحات"));
        QCOMPARE(offer->notesEn, QStringLiteral("Fixes"));
        const auto bare = updates::parseManifest(R"({"version":"1.3","windows":"/s.exe"})",
                                                 QUrl("https://u.test/version.json"), u"1.0.0");
        QVERIFY(bare && bare->notesAr.isEmpty() && bare->notesEn.isEmpty());
    }

    void requestAddressCarriesTheTime() {
        const QUrl url = updates::manifestRequestUrl(QUrl("https://u.test/version.json"), 1767225600123);
        QCOMPARE(url.toString(), QStringLiteral("https://u.test/version.json?t=1767225600123"));
    }
};

QTEST_GUILESS_MAIN(UpdateManifestTest)
#include "test_update_manifest.moc"
