/*
 * Has OpenSSL verify a server's chain against a store that holds the pinned certificate alone. The
 * peer's first certificate is the one verified, and the rest only help to build a path to the pin.
 * Purpose and host name are set on the context before the verification runs, so one result covers
 * them all. Each failure on the way, a missing library included, gives false.
 */
#include "sync/pin_check.h"

#include "platform/crypto_library.h"

#include <QHostAddress>

#include <openssl/x509v3.h>

#include <memory>

namespace {

using X509Ptr = std::unique_ptr<X509, decltype(platform::CryptoLibrary::X509_free)>;

X509Ptr toX509(const platform::CryptoLibrary& crypto, const QSslCertificate& cert) {
    const QByteArray der = cert.toDer();
    // d2i_X509 moves the pointer it is given past the bytes it read, so it gets a separate one;
    // unreadable data gives null.
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(crypto.d2i_X509(nullptr, &p, der.size()), crypto.X509_free);
}

} // namespace

bool chainMatchesPin(const QList<QSslCertificate>& peerChain, const QSslCertificate& pin, const QString& host) {
    if (peerChain.isEmpty() || pin.isNull() || host.isEmpty())
        return false;
    const platform::CryptoLibrary* crypto = platform::cryptoLibrary();
    if (!crypto)
        return false;
    X509Ptr trusted = toX509(*crypto, pin);
    X509Ptr leaf = toX509(*crypto, peerChain.front());
    if (!trusted || !leaf)
        return false;

    std::unique_ptr<X509_STORE, decltype(crypto->X509_STORE_free)> store(crypto->X509_STORE_new(),
                                                                         crypto->X509_STORE_free);
    // The untrusted part of the chain: a stack of certificates, each freed with it.
    const auto freeStack = [crypto](OPENSSL_STACK* s) {
        crypto->OPENSSL_sk_pop_free(s, reinterpret_cast<OPENSSL_sk_freefunc>(crypto->X509_free));
    };
    std::unique_ptr<OPENSSL_STACK, decltype(freeStack)> untrusted(crypto->OPENSSL_sk_new_null(), freeStack);
    // Declared last and so destroyed first, while the store, stack and leaf it refers to still
    // exist.
    std::unique_ptr<X509_STORE_CTX, decltype(crypto->X509_STORE_CTX_free)> ctx(crypto->X509_STORE_CTX_new(),
                                                                               crypto->X509_STORE_CTX_free);
    if (!store || !untrusted || !ctx || crypto->X509_STORE_add_cert(store.get(), trusted.get()) != 1)
        return false;
    for (qsizetype i = 1; i < peerChain.size(); ++i) {
        X509Ptr extra = toX509(*crypto, peerChain[i]);
        if (!extra || crypto->OPENSSL_sk_push(untrusted.get(), extra.get()) == 0)
            return false;
        // The stack owns the certificate only after a successful push; until then extra frees it
        // on the early return.
        extra.release();
    }
    if (crypto->X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(),
                                    reinterpret_cast<STACK_OF(X509)*>(untrusted.get())) != 1)
        return false;
    // The parameters belong to the context and are not freed here.
    X509_VERIFY_PARAM* param = crypto->X509_STORE_CTX_get0_param(ctx.get());
    crypto->X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    const QByteArray name = host.toUtf8();
    const bool isIp = !QHostAddress(host).isNull();
    const int nameSet = isIp ? crypto->X509_VERIFY_PARAM_set1_ip_asc(param, name.constData())
                             : crypto->X509_VERIFY_PARAM_set1_host(param, name.constData(), name.size());
    // Without a name set, verification would not compare the host at all, so it must not go on.
    if (nameSet != 1)
        return false;
    // Only 1 means verified; 0 and negative error results both count as a mismatch.
    return crypto->X509_verify_cert(ctx.get()) == 1;
}
