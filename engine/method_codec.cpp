/*
 * Writes values, calls and replies as flat bytes and reads them back through a bounds-checked
 * cursor. A value is a tag byte followed by its payload, and put and Reader::value recurse through
 * maps, so the two must agree on each tag's layout. A call is two values in a row, name then
 * arguments. A reply is either empty or an envelope byte followed by its values.
 */
#include "method_codec.h"

#include <cstring>

namespace engine::codec {
namespace {

enum Tag : std::uint8_t { Null = 0, True = 1, False = 2, Int32 = 3, Text = 7, Map = 13 };

void putSize(Bytes& out, std::size_t size) {
    // Low seven bits go first, with the high bit set while more follow: 300 becomes AC 02. Testing
    // at the end lets a size of zero still write one byte.
    do {
        std::uint8_t byte = size & 0x7F;
        size >>= 7;
        if (size)
            byte |= 0x80;
        out.push_back(byte);
    } while (size);
}

void putText(Bytes& out, const std::string& text) {
    putSize(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

void put(Bytes& out, const EncodableValue& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out.push_back(Null);
            } else if constexpr (std::is_same_v<T, bool>) {
                out.push_back(v ? True : False);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
                out.push_back(Int32);
                // The unsigned form keeps the bit pattern while shifting: -2 goes out as FE FF FF
                // FF.
                auto u = static_cast<std::uint32_t>(v);
                for (int i = 0; i < 4; ++i)
                    out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
            } else if constexpr (std::is_same_v<T, std::string>) {
                out.push_back(Text);
                putText(out, v);
            } else {
                out.push_back(Map);
                putSize(out, v.size());
                for (const auto& [key, item] : v) {
                    // A key is written without a Text tag, so the reader must take it with text()
                    // and not value(). Keys come in map order, which gives equal maps equal bytes.
                    putText(out, key);
                    put(out, item);
                }
            }
        },
        value.base());
}

class Reader {
public:
    explicit Reader(const Bytes& bytes) : bytes_(bytes) {}

    std::uint8_t byte() {
        if (pos_ >= bytes_.size())
            throw CodecError("message ends early");
        return bytes_[pos_++];
    }

    std::size_t size() {
        std::size_t value = 0;
        // Shifts run from 0 to 63, so at most ten bytes are read; a tenth that still announces
        // another is rejected.
        for (int shift = 0; shift < 64; shift += 7) {
            std::uint8_t b = byte();
            value |= static_cast<std::size_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                // pos_ never passes the end, so this subtraction cannot wrap, while pos_ + value
                // could. Map counts pass the same test: an entry takes at least two bytes (key
                // size and value tag), so a genuine count never exceeds the bytes left.
                if (value > bytes_.size() - pos_)
                    throw CodecError("length beyond the message");
                return value;
            }
        }
        throw CodecError("length too long");
    }

    std::string text() {
        std::size_t n = size();
        std::string s(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return s;
    }

    EncodableValue value(int depth) {
        // The outermost value has depth 0 and a map's items are one deeper, so depth 64 is still
        // read and 65 throws. This bounds the recursion on hostile nesting.
        if (depth > kMaxDepth)
            throw CodecError("nesting too deep");
        switch (byte()) {
        case Null:
            return {};
        case True:
            return true;
        case False:
            return false;
        case Int32: {
            std::uint32_t u = 0;
            for (int i = 0; i < 4; ++i)
                u |= static_cast<std::uint32_t>(byte()) << (8 * i);
            return static_cast<std::int32_t>(u);
        }
        case Text:
            return text();
        case Map: {
            std::size_t n = size();
            EncodableMap map;
            for (std::size_t i = 0; i < n; ++i) {
                // Read in its own statement because the key precedes its value in the bytes and
                // argument evaluation order is not fixed. A repeated key keeps the last value.
                std::string key = text();
                map.insert_or_assign(std::move(key), value(depth + 1));
            }
            return map;
        }
        default:
            throw CodecError("unknown value tag");
        }
    }

    void expectEnd() const {
        if (pos_ != bytes_.size())
            throw CodecError("bytes after the end of the message");
    }

private:
    const Bytes& bytes_;
    std::size_t pos_ = 0;
};

} // namespace

Bytes encodeValue(const EncodableValue& value) {
    Bytes out;
    put(out, value);
    return out;
}

EncodableValue decodeValue(const Bytes& bytes) {
    Reader r(bytes);
    EncodableValue v = r.value(0);
    // Without this, a valid value followed by extra bytes would be accepted.
    r.expectEnd();
    return v;
}

Bytes encodeCall(const MethodCall& call) {
    Bytes out;
    put(out, EncodableValue(call.method));
    put(out, call.arguments);
    return out;
}

MethodCall decodeCall(const Bytes& bytes) {
    Reader r(bytes);
    EncodableValue name = r.value(0);
    const auto* method = std::get_if<std::string>(&name);
    if (!method)
        throw CodecError("method name is not text");
    MethodCall call{*method, r.value(0)};
    r.expectEnd();
    return call;
}

Bytes encodeReply(const MethodReply& reply) {
    Bytes out;
    switch (reply.kind) {
    case MethodReply::Kind::NotImplemented:
        // Writes nothing: the empty result is itself the answer.
        break;
    case MethodReply::Kind::Success:
        out.push_back(0);
        put(out, reply.value);
        break;
    case MethodReply::Kind::Error:
        out.push_back(1);
        put(out, EncodableValue(reply.errorCode));
        put(out, EncodableValue(reply.errorMessage));
        put(out, reply.errorDetails);
        break;
    }
    return out;
}

MethodReply decodeReply(const Bytes& bytes) {
    // Has to precede the envelope read, since byte() throws on empty input.
    if (bytes.empty())
        return MethodReply::notImplemented();
    Reader r(bytes);
    MethodReply reply;
    switch (r.byte()) {
    case 0:
        reply.kind = MethodReply::Kind::Success;
        reply.value = r.value(0);
        break;
    case 1: {
        reply.kind = MethodReply::Kind::Error;
        EncodableValue code = r.value(0);
        // Values must be taken in the order encodeReply wrote them. A code that is not text fails
        // the decode, while such a message is tolerated and leaves errorMessage empty.
        EncodableValue message = r.value(0);
        if (!std::holds_alternative<std::string>(code))
            throw CodecError("error code is not text");
        reply.errorCode = std::get<std::string>(code);
        if (const auto* m = std::get_if<std::string>(&message))
            reply.errorMessage = *m;
        reply.errorDetails = r.value(0);
        break;
    }
    default:
        throw CodecError("unknown reply envelope");
    }
    r.expectEnd();
    return reply;
}

} // namespace engine::codec
