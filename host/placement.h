#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>

#include <cstdint>
#include <optional>

// The window's placement as it is kept between runs: a 44-byte record laid out like the Windows
// WINDOWPLACEMENT structure (little-endian): length, flags, show command, minimised position,
// maximised position and the normal rectangle (left, top, right, bottom; right and bottom exclusive).
// Everything here is plain data and arithmetic so the rules can be tested without a screen.
namespace placement {

inline constexpr int kRecordSize = 44;

// Show commands and the one flag the record uses.
inline constexpr std::int32_t kShowHide = 0;
inline constexpr std::int32_t kShowNormal = 1;
inline constexpr std::int32_t kShowMinimized = 2;
inline constexpr std::int32_t kShowMaximized = 3;
inline constexpr std::uint32_t kRestoreToMaximized = 2; // a minimised window goes back to maximised

// Size of a window opened without a usable record, in logical pixels.
inline constexpr int kDefaultWidth = 1366;
inline constexpr int kDefaultHeight = 820;

struct Record {
    std::uint32_t length = kRecordSize;
    std::uint32_t flags = 0;
    std::int32_t showCommand = kShowNormal;
    QPoint minPosition{-1, -1};
    QPoint maxPosition{-1, -1};
    QRect normal; // the window's rectangle when neither minimised nor maximised
};

QByteArray encode(const Record& record);
// The record in bytes read back, or none unless exactly 44 bytes with the length field 44.
std::optional<Record> decode(const QByteArray& bytes);

// What the window looks like at the moment it is saved.
struct WindowState {
    QRect normal;
    bool maximized = false;
    bool minimized = false;
};

// The record to save. A minimised window is stored as the state it would restore to, so the
// next start never opens minimised.
Record recordToSave(const WindowState& state);

// Where the window opens.
struct Restore {
    QRect normal;
    bool maximized = false; // show maximised the first time the window is shown
};

// The saved record when it is usable (its normal rectangle has a size and touches one of the
// connected screens), else the default placement in the primary screen's work area.
Restore restoredPlacement(const std::optional<Record>& saved, const QList<QRect>& screens,
                          const QRect& primaryWorkArea);

// 1366 × 820 centred in the work area, or the work area itself where it is smaller.
QRect defaultPlacement(const QRect& workArea);

} // namespace placement
