// The session blob kept in the settings store's "Data" value: the application's record (desired
// operating mode, frame count), the main frame's (automatic-save flag, window placement), then one
// record per connection frame, little-endian, no header or gaps: 53 + 244 × N bytes. Written and
// read field by field, never as a memory image, so the layout does not depend on the compiler.
//
// Reading trusts nothing: the frame count is capped by the records the blob really holds and by the
// connections the program can have at once, and a blob shorter than its fixed part, or with a
// negative count, or whose every claimed record is cut short, is no session at all. A blob that
// is anything but what the program writes (cut short, garbled, a count it cannot have) is said to
// be read in part, so the start can say so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ui::session {

inline constexpr std::size_t kAppRecordSize = 8;
inline constexpr std::size_t kMainFrameRecordSize = 45;
inline constexpr std::size_t kBlobHeaderSize = kAppRecordSize + kMainFrameRecordSize;
inline constexpr std::size_t kConnFrameRecordSize = 244;
inline constexpr std::size_t kPlacementSize = 44;
inline constexpr std::size_t kWidthSlots = 10;
// Each connection takes one of the communications library's handles, of which there are 32.
inline constexpr std::size_t kMostConnections = 32;

// A window's placement as the platform records it: normal rectangle (right and bottom exclusive),
// show state, minimised and maximised positions.
struct WindowPlacement {
    static constexpr uint32_t kShowNormal = 1;
    static constexpr uint32_t kShowMinimized = 2;
    static constexpr uint32_t kShowMaximized = 3;
    static constexpr uint32_t kMinimize = 6;
    static constexpr uint32_t kShowMinimizedInactive = 7;
    static constexpr uint32_t kRestoreToMaximized = 2;  // flag: a minimised window was maximised

    uint32_t length = kPlacementSize;
    uint32_t flags = 0;
    uint32_t showCmd = kShowNormal;
    int32_t minX = -1;
    int32_t minY = -1;
    int32_t maxX = -1;
    int32_t maxY = -1;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Only a record of the right length with a non-empty rectangle is applied, and only when the
    // rectangle's width and height each fit an int32_t.
    bool IsUsable() const;
    bool operator==(const WindowPlacement&) const = default;
};

// One list view's columns: how many it had and the width of each of the first ten.
struct ColumnWidths {
    int32_t count = 0;
    std::array<int32_t, kWidthSlots> widths{};
    bool operator==(const ColumnWidths&) const = default;
};

struct ConnFrameSession {
    WindowPlacement placement;
    ColumnWidths dataView;
    ColumnWidths networkView;
    ColumnWidths nodePropView;
    ColumnWidths logView;
    int32_t splitLeft = 0;
    int32_t port = 0;
    int32_t baud = 0;
    int32_t portBaud = 0;  // kept for the record only
    bool n2kColumns = false;
    bool operator==(const ConnFrameSession&) const = default;
};

struct Session {
    int32_t desiredOperatingMode = 2;
    uint8_t autoSave = 0;
    WindowPlacement mainPlacement;
    std::vector<ConnFrameSession> frames;
    bool operator==(const Session&) const = default;
};

// The port number the blob keeps for a wrapper port: itself from 0 to 255, otherwise 0.
int32_t StoredPort(int32_t wrapperPort);

std::vector<uint8_t> EncodeSession(const Session& session);
// Nothing when the blob holds no usable session (see above); otherwise the complete records only,
// at most kMostConnections of them; a port number outside 0 to 255 reads as 0 (no port).
std::optional<Session> DecodeSession(std::span<const uint8_t> blob);

// What a stored blob gave: its session as DecodeSession reads it, and whether the blob was read
// whole, that is, byte for byte a blob the program writes: every record present and no byte over,
// at most kMostConnections of them, a desired mode of 1 or 2, flags of 0 or 1, placements of the
// right length with a show state of normal, minimised or maximised, column counts within the ten
// slots with no width beyond them, no negative width or split, a port from 0 to 255, zeros where
// the layout has them.
struct SessionReading {
    std::optional<Session> session;
    bool whole = false;
};
SessionReading ReadSession(std::span<const uint8_t> blob);

}  // namespace ui::session
