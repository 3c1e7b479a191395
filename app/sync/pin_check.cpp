#include "sync/pin_check.h"

#include <QHostAddress>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

X509Ptr toX509(const QSslCertificate& cert) {
    const QByteArray der = cert.toDer();
    const auto* p = reinterpret_cast<const unsigned char*>(der.constData());
    return X509Ptr(d2i_X509(nullptr, &p, der.size()));
}

} // namespace

bool chainMatchesPin(const QList<QSslCertificate>& peerChain, const QSslCertificate& pin, const QString& host) {
    if (peerChain.isEmpty() || pin.isNull() || host.isEmpty())
        return false;
    X509Ptr trusted = toX509(pin);
    X509Ptr leaf = toX509(peerChain.front());
    if (!trusted || !leaf)
        return false;

    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<STACK_OF(X509), void (*)(STACK_OF(X509)*)> untrusted(
        sk_X509_new_null(), [](STACK_OF(X509) * s) { sk_X509_pop_free(s, X509_free); });
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), X509_STORE_CTX_free);
    if (!store || !untrusted || !ctx || X509_STORE_add_cert(store.get(), trusted.get()) != 1)
        return false;
    for (qsizetype i = 1; i < peerChain.size(); ++i) {
        X509Ptr extra = toX509(peerChain[i]);
        if (!extra || sk_X509_push(untrusted.get(), extra.get()) == 0)
            return false;
        extra.release();
    }
    if (X509_STORE_CTX_init(ctx.get(), store.get(), leaf.get(), untrusted.get()) != 1)
        return false;
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    const QByteArray name = host.toUtf8();
    const bool isIp = !QHostAddress(host).isNull();
    const int nameSet = isIp ? X509_VERIFY_PARAM_set1_ip_asc(param, name.constData())
                             : X509_VERIFY_PARAM_set1_host(param, name.constData(), name.size());
    if (nameSet != 1)
        return false;
    return X509_verify_cert(ctx.get()) == 1;
}
