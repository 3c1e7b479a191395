// Token protection on Linux and other Unix systems: AES-256-GCM with a random per-user key in a 0600 file
// under the user's config folder ($XDG_CONFIG_HOME/Tarnwick/token.key, default ~/.config), away from the data
// folder so that a copy of the data folder alone does not reveal the token.
//
// Protected text: "v1:" + base64(nonce (12) | ciphertext | tag (16)).

#include "platform/token_protection.h"

#include "platform/crypto_library.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace token_protection {
namespace {

// Turns a token into authenticated ciphertext and back. Protecting gets the per-user key, making
// it on first use, draws a new nonce, encrypts, and joins nonce, ciphertext and tag into prefixed
// base64. Unprotecting takes the same layout apart and gives the text out only once the tag has
// matched. Both directions must agree on the sizes, the prefix and the associated text declared
// here, and both answer none as soon as a step fails.
constexpr int kKeyBytes = 32;
constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;
const QByteArray kPrefix = QByteArrayLiteral("v1:");
// This text is covered by the tag but not stored. Both directions pass the same bytes, so changing
// it makes tokens already stored unreadable.
const QByteArray kAad = QByteArrayLiteral("Tarnwick account token v1");

QString keyFolder() {
    // A variable that is set but empty counts as unset.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Tarnwick");
}

// Takes the key only from a regular file owned by this user that gives group and others no rights:
// mode 0600 passes, while 0640 fails because 0640 & 077 is 040. The checks look at the open
// descriptor, so they concern the very file that is read. A symbolic link as the last part of the
// path is refused, and so is a file shorter than the key.
bool readKey(const QByteArray& path, QByteArray& key) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat st {};
    key.resize(kKeyBytes);
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                    (st.st_mode & 077) == 0 && ::read(fd, key.data(), kKeyBytes) == kKeyBytes;
    ::close(fd);
    return ok;
}

// The user's key, made on first use. None when it can neither be read nor made (or is not private).
std::optional<QByteArray> userKey(const platform::CryptoLibrary& crypto, bool create) {
    const QString folder = keyFolder();
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/token.key"));
    QByteArray key;
    if (readKey(path, key))
        return key;
    // A new key could not open a token sealed with another one, so reading a token does not make
    // one.
    if (!create)
        return std::nullopt;
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    key.resize(kKeyBytes);
    if (crypto.RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), kKeyBytes) != 1)
        return std::nullopt;
    // O_EXCL lets just one process create the file, so a key already in use is not overwritten.
    // The mode is given at creation, so the file is at no time open to others.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        // Another process made it first: use theirs.
        if (errno == EEXIST && readKey(path, key))
            return key;
        return std::nullopt;
    }
    const bool written = ::write(fd, key.constData(), kKeyBytes) == kKeyBytes && ::fsync(fd) == 0;
    ::close(fd);
    // A partly written key would fail each later read, and its file would block making a new one,
    // so it is removed.
    if (!written) {
        ::unlink(path.constData());
        return std::nullopt;
    }
    return key;
}

// Owns one cipher context and frees it on each early return. It keeps a reference to the library,
// which must outlive it; ctx may be null and is tested before use.
struct CipherCtx {
    explicit CipherCtx(const platform::CryptoLibrary& crypto) : crypto(crypto), ctx(crypto.EVP_CIPHER_CTX_new()) {}
    ~CipherCtx() { crypto.EVP_CIPHER_CTX_free(ctx); }
    CipherCtx(const CipherCtx&) = delete;
    CipherCtx& operator=(const CipherCtx&) = delete;
    const platform::CryptoLibrary& crypto;
    EVP_CIPHER_CTX* ctx;
};

auto* u8(QByteArray& b) {
    return reinterpret_cast<unsigned char*>(b.data());
}
auto* cu8(const QByteArray& b) {
    return reinterpret_cast<const unsigned char*>(b.constData());
}

} // namespace

std::optional<QString> protect(const QString& token) {
    const platform::CryptoLibrary* crypto = platform::cryptoLibrary();
    if (!crypto)
        return std::nullopt;
    const auto key = userKey(*crypto, true);
    if (!key)
        return std::nullopt;
    const QByteArray plain = token.toUtf8();
    QByteArray nonce(kNonceBytes, '\0');
    // A nonce must not repeat under the same key, or GCM loses both secrecy and authenticity. A
    // fresh one also makes the same token give a different text each time.
    if (crypto->RAND_bytes(u8(nonce), kNonceBytes) != 1)
        return std::nullopt;
    CipherCtx c(*crypto);
    // GCM ciphertext is as long as the plain text. A 40-byte token fills 56 bytes here with its
    // tag, and 68 once the nonce is put in front.
    QByteArray out(plain.size() + kTagBytes, '\0');
    int len = 0;
    int total = 0;
    // The order matters: the cipher is chosen first, then the nonce length, then key and nonce,
    // then the associated text (no output buffer), and the token last.
    if (!c.ctx || crypto->EVP_EncryptInit_ex(c.ctx, crypto->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        crypto->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        crypto->EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, cu8(*key), cu8(nonce)) != 1 ||
        crypto->EVP_EncryptUpdate(c.ctx, nullptr, &len, cu8(kAad), int(kAad.size())) != 1 ||
        crypto->EVP_EncryptUpdate(c.ctx, u8(out), &len, cu8(plain), int(plain.size())) != 1)
        return std::nullopt;
    // Each call overwrites len, and the count for the associated text is not output, so the total
    // starts with the token's bytes.
    total = len;
    if (crypto->EVP_EncryptFinal_ex(c.ctx, u8(out) + total, &len) != 1)
        return std::nullopt;
    total += len;
    // The tag exists only after the final step; it is written right behind the ciphertext.
    if (crypto->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, u8(out) + total) != 1)
        return std::nullopt;
    out.truncate(total + kTagBytes);
    return QString::fromLatin1(kPrefix + (nonce + out).toBase64());
}

std::optional<QString> unprotect(const QString& stored) {
    const QByteArray text = stored.toLatin1();
    if (!text.startsWith(kPrefix))
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.mid(kPrefix.size()), QByteArray::AbortOnBase64DecodingErrors);
    // The shortest valid form is 28 bytes, nonce and tag around an empty token; anything less
    // could not be split below.
    if (!decoded || (*decoded).size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    const platform::CryptoLibrary* crypto = platform::cryptoLibrary();
    if (!crypto)
        return std::nullopt;
    const auto key = userKey(*crypto, false);
    if (!key)
        return std::nullopt;
    const QByteArray nonce = (*decoded).left(kNonceBytes);
    // What lies between nonce and tag: of 68 bytes, 68 - 12 - 16 leaves 40.
    const QByteArray cipher = (*decoded).mid(kNonceBytes, (*decoded).size() - kNonceBytes - kTagBytes);
    QByteArray tag = (*decoded).right(kTagBytes);
    QByteArray plain(cipher.size() + 1, '\0');
    CipherCtx c(*crypto);
    int len = 0;
    int total = 0;
    if (!c.ctx || crypto->EVP_DecryptInit_ex(c.ctx, crypto->EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        crypto->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) != 1 ||
        crypto->EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, cu8(*key), cu8(nonce)) != 1 ||
        crypto->EVP_DecryptUpdate(c.ctx, nullptr, &len, cu8(kAad), int(kAad.size())) != 1 ||
        crypto->EVP_DecryptUpdate(c.ctx, u8(plain), &len, cu8(cipher), int(cipher.size())) != 1)
        return std::nullopt;
    total = len;
    // The final step compares the tag, so the tag must be set before it. Until it succeeds the
    // decrypted bytes are unverified, and a wrong key or a changed byte ends here with none.
    if (crypto->EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes, u8(tag)) != 1 ||
        crypto->EVP_DecryptFinal_ex(c.ctx, u8(plain) + total, &len) != 1)
        return std::nullopt;
    total += len;
    plain.truncate(total);
    return QString::fromUtf8(plain);
}

} // namespace token_protection
