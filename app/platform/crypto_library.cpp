/*
 * Loads OpenSSL's crypto library at run time and offers its functions as a table of pointers. The
 * table is complete or absent: if the library or a single function cannot be found, cryptoLibrary
 * returns null, and callers must check for that.
 */
#include "platform/crypto_library.h"

#include "platform/crypto_library_name.h"

#include <QLibrary>

#include <openssl/opensslv.h>

#include <memory>

namespace platform {
namespace {

// The cast takes its type from the field being filled, so the field's declaration must match the
// real function.
template <typename Function> bool find(QLibrary& lib, Function& function, const char* name) {
    function = reinterpret_cast<Function>(lib.resolve(name));
    return function != nullptr;
}

std::unique_ptr<const CryptoLibrary> open() {
    static QLibrary lib; // never unloaded: the functions found stay valid for the run
    // The major version of the headers used for building goes into the choice of library, as the
    // function types come from there.
    nameCryptoLibrary(lib, OPENSSL_VERSION_MAJOR);
    if (!lib.load())
        return nullptr;
    auto c = std::make_unique<CryptoLibrary>();
// Field and exported function share one name, so a new function needs a field spelled exactly like
// it.
#define VELMORA_FIND(name) find(lib, c->name, #name)
    const bool found =
        VELMORA_FIND(RAND_bytes) && VELMORA_FIND(EVP_PKEY_new_raw_public_key) && VELMORA_FIND(EVP_PKEY_free) &&
        VELMORA_FIND(EVP_MD_CTX_new) && VELMORA_FIND(EVP_MD_CTX_free) && VELMORA_FIND(EVP_DigestVerifyInit) &&
        VELMORA_FIND(EVP_DigestVerify) && VELMORA_FIND(EVP_aes_256_gcm) && VELMORA_FIND(EVP_CIPHER_CTX_new) &&
        VELMORA_FIND(EVP_CIPHER_CTX_free) && VELMORA_FIND(EVP_CIPHER_CTX_ctrl) && VELMORA_FIND(EVP_EncryptInit_ex) &&
        VELMORA_FIND(EVP_EncryptUpdate) && VELMORA_FIND(EVP_EncryptFinal_ex) && VELMORA_FIND(EVP_DecryptInit_ex) &&
        VELMORA_FIND(EVP_DecryptUpdate) && VELMORA_FIND(EVP_DecryptFinal_ex) && VELMORA_FIND(d2i_X509) &&
        VELMORA_FIND(X509_free) && VELMORA_FIND(OPENSSL_sk_new_null) && VELMORA_FIND(OPENSSL_sk_push) &&
        VELMORA_FIND(OPENSSL_sk_pop_free) && VELMORA_FIND(X509_STORE_new) && VELMORA_FIND(X509_STORE_free) &&
        VELMORA_FIND(X509_STORE_add_cert) && VELMORA_FIND(X509_STORE_CTX_new) && VELMORA_FIND(X509_STORE_CTX_free) &&
        VELMORA_FIND(X509_STORE_CTX_init) && VELMORA_FIND(X509_STORE_CTX_get0_param) &&
        VELMORA_FIND(X509_VERIFY_PARAM_set_purpose) && VELMORA_FIND(X509_VERIFY_PARAM_set1_host) &&
        VELMORA_FIND(X509_VERIFY_PARAM_set1_ip_asc) && VELMORA_FIND(X509_verify_cert);
#undef VELMORA_FIND
    if (!found)
        return nullptr;
    return c;
}

} // namespace

// Opened at the first call; a failure is kept too and not tried again. The table stays owned here.
const CryptoLibrary* cryptoLibrary() {
    static const std::unique_ptr<const CryptoLibrary> opened = open(); // the library stays loaded for the run
    return opened.get();
}

} // namespace platform
