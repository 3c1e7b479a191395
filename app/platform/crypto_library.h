#pragma once

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/stack.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

// OpenSSL's crypto library, opened the first time one of its functions is needed instead of when the app library
// loads. Only a few rarely taken paths use it (a signed-in account's token, the sync server's pinned certificate,
// an installer's signature), while loading and relocating it costs about 1.4 MB resident for the whole run: a
// guest offline never pays that. Qt's TLS backend opens the same library on its own when a service answers, and
// both then share it.
namespace platform {

// The functions the app calls, with the types the headers declare (the headers only give types here: nothing
// links against the library).
struct CryptoLibrary {
    decltype(&::RAND_bytes) RAND_bytes;

    decltype(&::EVP_PKEY_new_raw_public_key) EVP_PKEY_new_raw_public_key;
    decltype(&::EVP_PKEY_free) EVP_PKEY_free;
    decltype(&::EVP_MD_CTX_new) EVP_MD_CTX_new;
    decltype(&::EVP_MD_CTX_free) EVP_MD_CTX_free;
    decltype(&::EVP_DigestVerifyInit) EVP_DigestVerifyInit;
    decltype(&::EVP_DigestVerify) EVP_DigestVerify;

    decltype(&::EVP_aes_256_gcm) EVP_aes_256_gcm;
    decltype(&::EVP_CIPHER_CTX_new) EVP_CIPHER_CTX_new;
    decltype(&::EVP_CIPHER_CTX_free) EVP_CIPHER_CTX_free;
    decltype(&::EVP_CIPHER_CTX_ctrl) EVP_CIPHER_CTX_ctrl;
    decltype(&::EVP_EncryptInit_ex) EVP_EncryptInit_ex;
    decltype(&::EVP_EncryptUpdate) EVP_EncryptUpdate;
    decltype(&::EVP_EncryptFinal_ex) EVP_EncryptFinal_ex;
    decltype(&::EVP_DecryptInit_ex) EVP_DecryptInit_ex;
    decltype(&::EVP_DecryptUpdate) EVP_DecryptUpdate;
    decltype(&::EVP_DecryptFinal_ex) EVP_DecryptFinal_ex;

    decltype(&::d2i_X509) d2i_X509;
    decltype(&::X509_free) X509_free;
    decltype(&::OPENSSL_sk_new_null) OPENSSL_sk_new_null;
    decltype(&::OPENSSL_sk_push) OPENSSL_sk_push;
    decltype(&::OPENSSL_sk_pop_free) OPENSSL_sk_pop_free;
    decltype(&::X509_STORE_new) X509_STORE_new;
    decltype(&::X509_STORE_free) X509_STORE_free;
    decltype(&::X509_STORE_add_cert) X509_STORE_add_cert;
    decltype(&::X509_STORE_CTX_new) X509_STORE_CTX_new;
    decltype(&::X509_STORE_CTX_free) X509_STORE_CTX_free;
    decltype(&::X509_STORE_CTX_init) X509_STORE_CTX_init;
    decltype(&::X509_STORE_CTX_get0_param) X509_STORE_CTX_get0_param;
    decltype(&::X509_VERIFY_PARAM_set_purpose) X509_VERIFY_PARAM_set_purpose;
    decltype(&::X509_VERIFY_PARAM_set1_host) X509_VERIFY_PARAM_set1_host;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc;
    decltype(&::X509_verify_cert) X509_verify_cert;
};

// The library with every function above found, opened on the first call (from any thread; later calls return
// the same). Null when the library cannot be opened or lacks one of them: every user then fails as it would
// on an error of the library itself.
const CryptoLibrary* cryptoLibrary();

} // namespace platform
