/*
 * Reads HTTP/1.1 answers from a buffer that may still be filling. Both functions keep no state:
 * each call starts again at the first byte, so after NeedMore the caller calls again with more
 * bytes appended. The output argument is written only together with Done. The head's headBytes
 * tells where the body starts, and decodeChunked takes the bytes from there on.
 */
#include "sync/http_message.h"

#include <QList>

namespace http_message {

Parse parseHead(const QByteArray& buffer, ResponseHead& head) {
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // A head may stay unfinished up to 65536 buffered bytes; beyond that it counts as Invalid, so
    // waiting for the blank line has an end.
    if (end < 0)
        return buffer.size() > 64 * 1024 ? Parse::Invalid : Parse::NeedMore;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QByteArray statusLine = lines.front().trimmed();
    // "HTTP/1.1 200 OK"
    const QList<QByteArray> parts = statusLine.split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1."))
        return Parse::Invalid;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    if (!ok || parts[1].size() != 3 || status < 100 || status > 599)
        return Parse::Invalid;
    ResponseHead out;
    out.status = status;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return Parse::Invalid;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const qint64 length = value.toLongLong(&ok);
            // A repeated length is accepted when it agrees: 5 and 5 pass, 5 and 6 are Invalid.
            if (!ok || length < 0 || (out.contentLength && *out.contentLength != length))
                return Parse::Invalid;
            out.contentLength = length;
        } else if (name == "transfer-encoding") {
            out.chunked = value.toLower().contains("chunked");
        }
    }
    // Chunked framing overrides a length, whichever header came first.
    if (out.chunked)
        out.contentLength.reset();
    out.headBytes = end + 4;
    head = out;
    return Parse::Done;
}

Parse decodeChunked(const QByteArray& raw, QByteArray& body) {
    QByteArray out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype lineEnd = raw.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return Parse::NeedMore;
        QByteArray sizeText = raw.mid(pos, lineEnd - pos);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        // Sizes are hexadecimal and stand before any extension: "1A;x=y" gives 26.
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return Parse::Invalid;
        pos = lineEnd + 2;
        if (size == 0) {
            // Trailer fields end with an empty line.
            for (;;) {
                const qsizetype end = raw.indexOf("\r\n", pos);
                if (end < 0)
                    return Parse::NeedMore;
                if (end == pos) {
                    body = out;
                    return Parse::Done;
                }
                pos = end + 2;
            }
        }
        // The chunk is taken only once its data and the closing CRLF are both there.
        if (raw.size() < pos + size + 2)
            return Parse::NeedMore;
        out.append(raw.constData() + pos, size);
        if (raw.mid(pos + size, 2) != "\r\n")
            return Parse::Invalid;
        pos += size + 2;
    }
}

} // namespace http_message
