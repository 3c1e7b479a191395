// Every request-body parser of the sync server over arbitrary bytes. The first byte picks the parser, the rest
// is the body. A parser may only succeed or throw ApiError with a 4xx status; anything else is a bug.

#include "api_error.h"
#include "auth/names.h"
#include "http/requests.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace velmora::server;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);
    try {
        switch (data[0] % 10) {
        case 0: {
            auto push = http::parsePush(body);
            for (const auto& change : push.changes) {
                if (change.id.empty() || change.base < 0 ||
                    (!change.deleted && change.data.size() > http::maxDataBytes))
                    std::abort();
            }
            break;
        }
        case 1:
            http::parseSignupStart(body);
            break;
        case 2:
            http::parseSignupFinish(body);
            break;
        case 3:
            http::parseLogin(body);
            break;
        case 4:
            http::parseCode(body);
            break;
        case 5:
            http::parseProfile(body);
            break;
        case 6:
            http::parseId(body);
            break;
        case 7:
            http::parseSince(std::string(body));
            break;
        case 8:
            if (auto name = auth::normalizeUsername(body); name && (name->size() < 3 || name->size() > 20))
                std::abort();
            break;
        default:
            if (auto name = auth::normalizeDisplayName(body); name && !auth::utf8Length(*name))
                std::abort();
            break;
        }
    } catch (const ApiError& e) {
        if (e.status < 400 || e.status >= 500)
            std::abort();
    }
    return 0;
}
