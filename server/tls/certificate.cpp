/*
 * Makes a self-signed TLS identity for a server and works out which IP addresses it can name. The
 * address list comes from the listen setting; the certificate writer turns such a list into
 * subject alternative names. Key and certificate are built and signed in memory first, so a failed
 * signature leaves the files on disk untouched. Both then go through one helper that replaces each
 * file by renaming a finished temporary one.
 */
#include "tls/certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <ifaddrs.h>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <unistd.h>

namespace velmora::server::tls {

namespace {

// The free function is part of the type, so the deleter holds no state and an Owned cannot be made
// with the wrong one.
template <typename T, void (*Free)(T*)> using Owned = std::unique_ptr<T, std::integral_constant<decltype(Free), Free>>;

// The certificate stands as both issuer and subject, since it signs itself. The "hash" value is
// computed from its public key, so the key must be set before this is called. X509_add_ext stores
// a copy, and `ext` still frees its own.
void addExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    Owned<X509_EXTENSION, X509_EXTENSION_free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    if (!ext || X509_add_ext(cert, ext.get(), -1) != 1)
        throw std::runtime_error("cannot add certificate extension " + value);
}

// Readers of `path` see the old file or the complete new one, because rename replaces it in one
// step. The fsync comes before the rename so that a crash does not leave the final name on
// unwritten data.
void writeFile(const std::string& path, int mode, const std::function<bool(BIO*)>& write) {
    std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot write " + temp);
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    if (!write(bio.get())) {
        ::close(fd);
        throw std::runtime_error("cannot encode " + path);
    }
    // The bytes belong to the memory BIO: they are not freed here and stay valid only while `bio`
    // lives.
    char* bytes = nullptr;
    long size = BIO_get_mem_data(bio.get(), &bytes);
    bool ok = ::write(fd, bytes, static_cast<std::size_t>(size)) == size && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void writeSelfSigned(const std::string& certPath, const std::string& keyPath,
                     const std::vector<std::string>& ipAddresses) {
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    Owned<X509, X509_free> cert(X509_new());
    if (!key || !cert)
        throw std::runtime_error("cannot make a key");
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the number fits 16 DER bytes without a leading zero: a first byte of
    // 0xFF becomes 0x7F.
    serial[0] &= 0x7F;
    Owned<BIGNUM, BN_free> serialNumber(BN_bin2bn(serial, sizeof serial, nullptr));
    BN_to_ASN1_INTEGER(serialNumber.get(), X509_get_serialNumber(cert.get()));
    // Valid from a day ago, so a client whose clock runs a few hours late does not reject a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -86400);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 10L * 365 * 86400);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Velmora AI"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Velmora sync server"),
                               -1, -1, 0);
    // `name` points into the certificate, so the entries above are already its subject; the same
    // name as issuer makes it self-issued.
    X509_set_issuer_name(cert.get(), name);
    std::string san;
    for (const auto& ip : ipAddresses)
        san += (san.empty() ? "IP:" : ",IP:") + ip;
    addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert.get(), NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), NID_subject_key_identifier, "hash");
    if (!san.empty())
        addExtension(cert.get(), NID_subject_alt_name, san);
    // The signature covers all fields and extensions, so it comes last. X509_sign returns the
    // signature's length, and 0 means failure.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        throw std::runtime_error("cannot sign the certificate");

    writeFile(keyPath, 0600, [&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    writeFile(certPath, 0644, [&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()) == 1; });
}

std::vector<std::string> addressesFor(const std::string& listen) {
    if (listen != "0.0.0.0" && listen != "::" && !listen.empty())
        return {listen};
    std::vector<std::string> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return {"127.0.0.1"};
    for (ifaddrs* it = list; it; it = it->ifa_next) {
        // getifaddrs also lists interfaces that have no address, with a null pointer here.
        if (!it->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (it->ifa_addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof text);
        else if (it->ifa_addr->sa_family == AF_INET6 && listen == "::")
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr, text, sizeof text);
        else
            continue;
        std::string address = text;
        if (address.rfind("fe80", 0) == 0)
            continue; // link-local addresses need a zone and make poor pins
        if (std::find(out.begin(), out.end(), address) == out.end())
            out.push_back(address);
    }
    freeifaddrs(list);
    return out;
}

} // namespace velmora::server::tls
