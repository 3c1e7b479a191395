// OpenSSL's crypto library is opened by the app only when one of its few users needs it: a process running the
// app's code has it unloaded until then (loading and relocating it costs about 1.4 MB resident), and every user
// still works once it is opened.

#include "platform/crypto_library.h"
#include "platform/ed25519.h"
#include "platform/token_protection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Whether libcrypto is mapped into this process.
bool cryptoLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/libcrypto.so");
}

} // namespace

class CryptoLibraryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!QFile::exists(QStringLiteral("/proc/self/maps")))
            QSKIP("no /proc/self/maps here");
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8()); // the token's key file goes here
        QVERIFY(!cryptoLoaded());
    }

    // Input refused before any cryptography leaves the library unloaded.
    void refusedInputOpensNothing() {
        QVERIFY(!ed25519::verify("message", QByteArray(10, 's'), QByteArray(ed25519::kPublicKeyBytes, 'k')));
        QVERIFY(!ed25519::verify("message", QByteArray(ed25519::kSignatureBytes, 's'), QByteArray(5, 'k')));
        QVERIFY(!token_protection::unprotect(QStringLiteral("plain token")));
        QVERIFY(!token_protection::unprotect(QStringLiteral("v1:not base64!")));
        QVERIFY(!cryptoLoaded());
    }

    // The first real use opens it, and it serves every user from then on.
    void firstUseOpensIt() {
        const auto sealed = token_protection::protect(QStringLiteral("token-ع-1"));
        QVERIFY(sealed);
        QVERIFY(cryptoLoaded());
        QCOMPARE(token_protection::unprotect(*sealed), QStringLiteral("token-ع-1"));

        const platform::CryptoLibrary* crypto = platform::cryptoLibrary();
        QVERIFY(crypto);
        QCOMPARE(platform::cryptoLibrary(), crypto);
        // A well-formed signature that is not the signer's is refused by the library itself.
        QVERIFY(!ed25519::verify("message", QByteArray(ed25519::kSignatureBytes, 's'),
                                 QByteArray(ed25519::kPublicKeyBytes, 'k')));
    }

private:
    QTemporaryDir config_;
};

QTEST_GUILESS_MAIN(CryptoLibraryTest)
#include "test_crypto_library.moc"
