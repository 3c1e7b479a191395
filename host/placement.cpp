/*
 * Converts the window's placement to and from its fixed byte record, and decides what is saved and
 * where the window opens. recordToSave makes the record that encode turns into bytes; decode reads
 * such bytes back for restoredPlacement, which falls back to defaultPlacement. No state is shared,
 * but encode and decode must agree on every offset.
 */
#include "placement.h"

#include <algorithm>
#include <cstdint>

namespace placement {
namespace {

void put32(QByteArray& out, int offset, std::uint32_t value) {
    // Lowest byte first, whatever the machine's own order: 1366 (0x556) becomes 56 05 00 00.
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t get32(const QByteArray& in, int offset) {
    std::uint32_t value = 0;
    // The step through uint8_t keeps a negative char from sign-extending over the higher bytes.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in[offset + i])) << (8 * i);
    return value;
}

std::int32_t getSigned(const QByteArray& in, int offset) {
    return static_cast<std::int32_t>(get32(in, offset));
}

void putSigned(QByteArray& out, int offset, std::int32_t value) {
    put32(out, offset, static_cast<std::uint32_t>(value));
}

} // namespace

QByteArray encode(const Record& record) {
    QByteArray out(kRecordSize, '\0');
    put32(out, 0, record.length);
    put32(out, 4, record.flags);
    putSigned(out, 8, record.showCommand);
    putSigned(out, 12, record.minPosition.x());
    putSigned(out, 16, record.minPosition.y());
    putSigned(out, 20, record.maxPosition.x());
    putSigned(out, 24, record.maxPosition.y());
    putSigned(out, 28, record.normal.left());
    putSigned(out, 32, record.normal.top());
    // QRect::right() is left + width - 1, so the exclusive edge comes from the width: left 100 and
    // width 1366 give 1466.
    putSigned(out, 36, record.normal.left() + record.normal.width());
    putSigned(out, 40, record.normal.top() + record.normal.height());
    return out;
}

std::optional<Record> decode(const QByteArray& bytes) {
    // The size is tested first, so get32 never reads past the end of a short array.
    if (bytes.size() != kRecordSize || get32(bytes, 0) != kRecordSize)
        return std::nullopt;
    Record r;
    r.length = get32(bytes, 0);
    r.flags = get32(bytes, 4);
    r.showCommand = getSigned(bytes, 8);
    r.minPosition = QPoint(getSigned(bytes, 12), getSigned(bytes, 16));
    r.maxPosition = QPoint(getSigned(bytes, 20), getSigned(bytes, 24));
    const std::int64_t left = getSigned(bytes, 28), top = getSigned(bytes, 32);
    const std::int64_t right = getSigned(bytes, 36), bottom = getSigned(bytes, 40);
    // Widths beyond int would overflow QRect; such a record is as unusable as an inverted one.
    const std::int64_t width = right - left, height = bottom - top;
    // Otherwise normal stays a default, invalid QRect: the record is still returned, but
    // restoredPlacement passes over it.
    if (width > 0 && height > 0 && width <= INT32_MAX && height <= INT32_MAX)
        r.normal =
            QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
    return r;
}

Record recordToSave(const WindowState& state) {
    Record r;
    r.normal = state.normal;
    if (state.minimized) {
        r.flags = state.maximized ? kRestoreToMaximized : 0;
        r.showCommand = kShowMinimized;
    } else {
        r.showCommand = state.maximized ? kShowMaximized : kShowNormal;
    }
    // The flag stays set after this: a window minimised from maximised is saved with flags 2 and
    // show command 3.
    if (r.showCommand == kShowMinimized)
        r.showCommand = (r.flags & kRestoreToMaximized) ? kShowMaximized : kShowNormal;
    return r;
}

QRect defaultPlacement(const QRect& workArea) {
    const int width = std::min(workArea.width(), kDefaultWidth);
    const int height = std::min(workArea.height(), kDefaultHeight);
    // A 1920 × 1040 work area at 0,0 puts the default window at 277,110.
    return QRect(workArea.left() + (workArea.width() - width) / 2, workArea.top() + (workArea.height() - height) / 2,
                 width, height);
}

Restore restoredPlacement(const std::optional<Record>& saved, const QList<QRect>& screens,
                          const QRect& primaryWorkArea) {
    if (saved && saved->normal.isValid()) {
        // One shared pixel is enough; a rectangle on a monitor no longer connected falls through
        // to the default.
        for (const QRect& screen : screens) {
            if (screen.intersects(saved->normal))
                return {saved->normal, saved->showCommand == kShowMaximized};
        }
    }
    return {defaultPlacement(primaryWorkArea), false};
}

} // namespace placement
