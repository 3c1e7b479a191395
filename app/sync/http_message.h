#pragma once

#include <QByteArray>

#include <optional>

// The small part of HTTP/1.1 the sync client needs: reading a response head and a body framed by
// Content-Length, chunked transfer coding, or the end of the connection.
namespace http_message {

struct ResponseHead {
    int status = 0;
    std::optional<qint64> contentLength;
    bool chunked = false;
    qsizetype headBytes = 0; // bytes of the head including the blank line
};

enum class Parse { NeedMore, Done, Invalid };

// Parses the head at the start of buffer. 1xx interim answers are not expected (no Expect header is sent).
Parse parseHead(const QByteArray& buffer, ResponseHead& head);

// Decodes a chunked body from `raw` (the bytes after the head). Done when the last chunk and the trailer are
// complete; `body` then holds the payload.
Parse decodeChunked(const QByteArray& raw, QByteArray& body);

} // namespace http_message
