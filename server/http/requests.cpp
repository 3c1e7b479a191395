/*
 * Turns request bodies and sync cursors into plain structs and throws at the first part that has
 * the wrong shape. Each body passes through parseObject, which bounds the nesting before the JSON
 * library sees the text; small helpers then take out the fields and check type and content. Keys
 * that no parser asks for are ignored. Wrong shapes give a bad-request error, while too many
 * changes or an oversized data object give the separate too-large error.
 */
#include "http/requests.h"

#include "api_error.h"
#include "auth/names.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

namespace velmora::server::http {

using nlohmann::ordered_json;

namespace {

// Depth is checked on the raw text before parsing, so a 10,000-deep nesting never reaches the parser.
bool nestingWithin(std::string_view text, int limit) {
    int depth = 0;
    // Brackets inside strings must not count, so the scan tracks string state. The escaped flag
    // keeps \" from ending a string early.
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit)
                return false;
        } else if (c == '}' || c == ']') {
            // A stray closing bracket can take the depth below zero; such text is malformed and
            // the parser refuses it afterwards.
            --depth;
        }
    }
    return true;
}

ordered_json parseObject(std::string_view body) {
    if (!nestingWithin(body, maxJsonDepth))
        throw badRequest();
    // The last argument turns parser exceptions off, so malformed text comes back as a discarded
    // value and ends in the same error as a non-object.
    ordered_json value = ordered_json::parse(body, nullptr, false);
    if (value.is_discarded() || !value.is_object())
        throw badRequest();
    return value;
}

std::string trimmed(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return std::string(s);
}

// A NUL inside a text ("\u0000" in JSON) would be cut off by C-string database interfaces and silently name
// another record or account, so no text field may hold one.
const std::string& requireString(const ordered_json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        throw badRequest();
    // The reference points into the JSON value, so callers must copy the text before that value is
    // destroyed. The parsers do this by filling string members.
    const auto& text = it->get_ref<const std::string&>();
    if (text.find('\0') != std::string::npos)
        throw badRequest();
    return text;
}

std::string optionalString(const ordered_json& object, const char* key) {
    auto it = object.find(key);
    // A missing key and an explicit null mean the same; another type is an error.
    if (it == object.end() || it->is_null())
        return {};
    if (!it->is_string() || it->get_ref<const std::string&>().find('\0') != std::string::npos)
        throw badRequest();
    return it->get<std::string>();
}

// Device names are shown to nobody but kept with the token for the owner; cut them to a sane size.
std::string deviceName(const ordered_json& object) {
    std::string device = trimmed(optionalString(object, "device"));
    // Checked before the cut, because the loop below relies on well-formed UTF-8 to find a
    // character's first byte.
    if (!auth::utf8Length(device))
        throw badRequest();
    if (device.size() > 100) {
        std::size_t cut = 100;
        // Steps back from a continuation byte so that no character is cut in half. If a three-byte
        // character fills bytes 98 to 100, cut moves from 100 to 98 and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(device[cut]) & 0xC0) == 0x80)
            --cut;
        device.resize(cut);
    }
    return device;
}

Change parseChange(const ordered_json& item) {
    if (!item.is_object())
        throw badRequest();
    Change change;
    change.id = requireString(item, "id");
    change.kind = requireString(item, "kind");
    auto idLength = auth::utf8Length(change.id);
    auto kindLength = auth::utf8Length(change.kind);
    if (!idLength || *idLength == 0 || *idLength > maxIdLength || !kindLength || *kindLength == 0 ||
        *kindLength > maxKindLength)
        throw badRequest();
    auto base = item.find("base");
    if (base == item.end() || !base->is_number_integer())
        throw badRequest();
    // The parser stores non-negative integers as unsigned, so a value such as 9223372036854775808
    // arrives here and would turn negative in the cast without this test. Negative numbers take
    // the other branch.
    if (base->is_number_unsigned()) {
        if (base->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw badRequest();
        change.base = static_cast<std::int64_t>(base->get<std::uint64_t>());
    } else {
        change.base = base->get<std::int64_t>();
        if (change.base < 0)
            throw badRequest();
    }
    auto deleted = item.find("deleted");
    // Null is accepted and counts as false, like a missing key.
    if (deleted != item.end() && !deleted->is_boolean() && !deleted->is_null())
        throw badRequest();
    change.deleted = deleted != item.end() && deleted->is_boolean() && deleted->get<bool>();
    // A deletion needs no data: what was sent along is not looked at, and change.data stays empty.
    if (change.deleted)
        return change;
    auto data = item.find("data");
    if (data == item.end() || !data->is_object())
        throw badRequest();
    // Serialising again drops the white space of the body, so the size limit applies to the
    // compact text. ordered_json keeps the keys in the order they were sent.
    change.data = data->dump();
    if (change.data.size() > maxDataBytes)
        throw tooLarge();
    return change;
}

} // namespace

SignupStartRequest parseSignupStart(std::string_view body) {
    auto json = parseObject(body);
    return {requireString(json, "username"), requireString(json, "displayName")};
}

SignupFinishRequest parseSignupFinish(std::string_view body) {
    auto json = parseObject(body);
    return {requireString(json, "enrollId"), trimmed(requireString(json, "code")), deviceName(json)};
}

LoginRequest parseLogin(std::string_view body) {
    auto json = parseObject(body);
    return {requireString(json, "username"), trimmed(requireString(json, "code")), deviceName(json)};
}

CodeRequest parseCode(std::string_view body) {
    auto json = parseObject(body);
    return {trimmed(requireString(json, "code"))};
}

ProfileRequest parseProfile(std::string_view body) {
    auto json = parseObject(body);
    auto show = json.find("showUsername");
    if (show == json.end() || !show->is_boolean())
        throw badRequest();
    return {requireString(json, "displayName"), show->get<bool>()};
}

IdRequest parseId(std::string_view body) {
    auto json = parseObject(body);
    IdRequest request{requireString(json, "id")};
    // Counts code points, the same measure parseChange applies to the id of a change.
    auto length = auth::utf8Length(request.id);
    if (!length || *length == 0 || *length > maxIdLength)
        throw badRequest();
    return request;
}

PushRequest parsePush(std::string_view body) {
    auto json = parseObject(body);
    auto changes = json.find("changes");
    if (changes == json.end() || !changes->is_array())
        throw badRequest();
    // Runs before memory is reserved or an item is parsed; 1000 changes pass and 1001 do not.
    if (changes->size() > maxChangesPerPush)
        throw tooLarge();
    PushRequest request;
    request.changes.reserve(changes->size());
    // One bad change throws and fails the whole request, so a caller never receives part of a
    // batch.
    for (const auto& item : *changes)
        request.changes.push_back(parseChange(item));
    return request;
}

std::int64_t parseSince(const std::optional<std::string>& value) {
    if (!value || value->empty())
        return 0;
    std::int64_t since = 0;
    const char* end = value->data() + value->size();
    auto [ptr, ec] = std::from_chars(value->data(), end, since);
    // A cursor is a sequence number; one beyond what JSON numbers carry exactly is not one the server gave.
    constexpr std::int64_t largestCursor = std::int64_t{1} << 53;
    // from_chars takes no leading space or plus sign and stops at the first character that is no
    // digit, so "12a" leaves ptr short of end and is refused. A minus sign does parse, hence the
    // test for negative values.
    if (ec != std::errc() || ptr != end || since < 0 || since > largestCursor)
        throw badRequest();
    return since;
}

} // namespace velmora::server::http
