#pragma once

// The authenticator app of the tests and benchmarks: TOTP codes for an account's setup key.

#include <QString>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace synctest {

// The authenticator app: TOTP codes (SHA-1, 6 digits, 30 s) for a base32 setup key, never one step twice.
class Authenticator {
public:
    explicit Authenticator(const std::string& base32Secret) : key_(base32Decode(base32Secret)) {}

    // The next unused code the server accepts now (it takes the steps around the current one). The step before
    // the current one is used only with 10 s of its window left: a code that expires while its request is on the
    // way would fail the sign-in for a reason of timing alone.
    QString nextCode() {
        for (;;) {
            const qint64 now = nowSeconds();
            const qint64 current = now / 30;
            const qint64 oldest = 30 - now % 30 >= 10 ? current - 1 : current;
            const qint64 step = std::max(lastStep_ + 1, oldest);
            if (step <= current + 1) {
                lastStep_ = step;
                return code(step);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    }

private:
    static qint64 nowSeconds() {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    static std::string base32Decode(const std::string& text) {
        std::string out;
        unsigned buffer = 0;
        int bits = 0;
        for (const char c : text) {
            const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
            const char* at = std::strchr(alphabet, std::toupper(static_cast<unsigned char>(c)));
            if (!at || c == '\0')
                continue;
            buffer = (buffer << 5) | unsigned(at - alphabet);
            bits += 5;
            if (bits >= 8) {
                out.push_back(char((buffer >> (bits - 8)) & 0xff));
                bits -= 8;
            }
        }
        return out;
    }
    QString code(qint64 step) const {
        unsigned char counter[8];
        for (int i = 7; i >= 0; --i) {
            counter[i] = static_cast<unsigned char>(step & 0xff);
            step >>= 8;
        }
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        HMAC(EVP_sha1(), key_.data(), int(key_.size()), counter, sizeof counter, mac, &len);
        const int offset = mac[len - 1] & 0x0f;
        const unsigned value =
            ((mac[offset] & 0x7fu) << 24) | (mac[offset + 1] << 16) | (mac[offset + 2] << 8) | mac[offset + 3];
        return QStringLiteral("%1").arg(value % 1000000, 6, 10, QLatin1Char('0'));
    }

    std::string key_;
    qint64 lastStep_ = 0;
};

} // namespace synctest
