#pragma once

#include "encodable_value.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

using Bytes = std::vector<std::uint8_t>;

// Raised when bytes do not decode: truncated input, an unknown type tag, trailing bytes,
// a length beyond the message, nesting deeper than the codec allows.
class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct MethodCall {
    std::string method;
    EncodableValue arguments;
};

// One reply to one call. An empty envelope means "not implemented".
struct MethodReply {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    EncodableValue value;     // Success
    std::string errorCode;    // Error
    std::string errorMessage; // Error
    EncodableValue errorDetails;

    static MethodReply success(EncodableValue v) { return {Kind::Success, std::move(v), {}, {}, {}}; }
    static MethodReply error(std::string code, std::string message = {}, EncodableValue details = {}) {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodReply notImplemented() { return {}; }
};

// Binary form of values, calls and replies. Little-endian, sizes as LEB128 varints.
// Tags: 0 null, 1 true, 2 false, 3 int32, 7 text, 13 map.
namespace codec {
Bytes encodeValue(const EncodableValue& value);
EncodableValue decodeValue(const Bytes& bytes);

Bytes encodeCall(const MethodCall& call);
MethodCall decodeCall(const Bytes& bytes);

Bytes encodeReply(const MethodReply& reply);
MethodReply decodeReply(const Bytes& bytes);

inline constexpr int kMaxDepth = 64;
} // namespace codec

} // namespace engine
