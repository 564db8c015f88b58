/*
 * Turns a Session into the little-endian blob and back. Writer appends fields in layout order and
 * Reader takes them in that same order, so EncodeSession and DecodeSession must list fields
 * identically or every later field shifts. DecodeSession checks the sizes once up front, and
 * Reader never checks bounds. ReadSession encodes the decoded session again and compares the bytes
 * and value ranges to tell a whole blob from one read in part.
 */
#include "ui/session/codec/session_blob.h"

#include <algorithm>
#include <limits>

namespace ui::session {

namespace {

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : m_out(out) {}

    void U8(uint8_t value) { m_out.push_back(value); }
    void U32(uint32_t value)
    {
        // Lowest byte first: 0x01020304 is written as 04 03 02 01.
        for (int shift = 0; shift < 32; shift += 8)
            m_out.push_back(static_cast<uint8_t>(value >> shift));
    }
    // The two's-complement bits pass through unchanged: -1 is written as FF FF FF FF.
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void Zeros(std::size_t count) { m_out.insert(m_out.end(), count, 0); }

    void Placement(const WindowPlacement& p)
    {
        // Three 4-byte words and eight 4-byte ints make 44 bytes, the kPlacementSize.
        U32(p.length);
        U32(p.flags);
        U32(p.showCmd);
        for (int32_t v : {p.minX, p.minY, p.maxX, p.maxY, p.left, p.top, p.right, p.bottom})
            I32(v);
    }
    void Columns(const ColumnWidths& c)
    {
        // The count and then all ten slots, whatever the count says: always 44 bytes.
        I32(c.count);
        for (int32_t width : c.widths)
            I32(width);
    }

private:
    std::vector<uint8_t>& m_out;
};

// Reads from a span known to hold what is asked.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : m_in(in) {}

    // Unchecked: DecodeSession reads only as many records as the span holds whole.
    uint8_t U8() { return m_in[m_at++]; }
    uint32_t U32()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= static_cast<uint32_t>(m_in[m_at++]) << shift;
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    void Skip(std::size_t count) { m_at += count; }

    WindowPlacement Placement()
    {
        WindowPlacement p;
        p.length = U32();
        p.flags = U32();
        p.showCmd = U32();
        for (int32_t* v : {&p.minX, &p.minY, &p.maxX, &p.maxY, &p.left, &p.top, &p.right, &p.bottom})
            *v = I32();
        return p;
    }
    ColumnWidths Columns()
    {
        ColumnWidths c;
        // A count outside 0 to 10 is clamped, so a stored 15 becomes 10; encoding it again then
        // differs and the blob reads as in part.
        c.count = std::clamp<int32_t>(I32(), 0, static_cast<int32_t>(kWidthSlots));
        for (int32_t& width : c.widths)
            width = I32();
        return c;
    }

private:
    std::span<const uint8_t> m_in;
    std::size_t m_at = 0;
};

bool IsWrittenPlacement(const WindowPlacement& p)
{
    const bool knownShow = p.showCmd == WindowPlacement::kShowNormal || p.showCmd == WindowPlacement::kShowMinimized ||
                           p.showCmd == WindowPlacement::kShowMaximized;
    // Flags may hold only the restore-to-maximised bit: flags 3 gives 3 & ~2 = 1, which fails.
    return p.length == kPlacementSize && knownShow && (p.flags & ~WindowPlacement::kRestoreToMaximized) == 0;
}

bool IsWrittenFrame(const ConnFrameSession& frame)
{
    if (!IsWrittenPlacement(frame.placement) || frame.splitLeft < 0)
        return false;
    for (const ColumnWidths* columns : {&frame.dataView, &frame.networkView, &frame.nodePropView, &frame.logView})
        for (std::size_t i = 0; i < kWidthSlots; ++i) {
            const int32_t width = columns->widths[i];
            // Slots past the count must be zero: a count of 3 with a width of 40 in slot 5 is not
            // a written frame.
            if (width < 0 || (static_cast<int32_t>(i) >= columns->count && width != 0))
                return false;
        }
    return true;
}

}  // namespace

bool WindowPlacement::IsUsable() const
{
    constexpr int64_t kLargestExtent = std::numeric_limits<int32_t>::max();
    // In 64 bits right minus left cannot overflow: left -2^31 and right 2^31-1 give 2^32-1, which
    // is refused as too wide.
    const int64_t width = int64_t{right} - left;
    const int64_t height = int64_t{bottom} - top;
    return length == kPlacementSize && width > 0 && height > 0 && width <= kLargestExtent && height <= kLargestExtent;
}

int32_t StoredPort(int32_t wrapperPort)
{
    // The unsigned cast puts negatives above 255, so -1 and 256 both store as 0.
    return static_cast<uint32_t>(wrapperPort) <= 255u ? wrapperPort : 0;
}

std::vector<uint8_t> EncodeSession(const Session& session)
{
    std::vector<uint8_t> blob;
    // Exactly 53 + 244 × frames bytes.
    blob.reserve(kBlobHeaderSize + session.frames.size() * kConnFrameRecordSize);
    Writer out(blob);
    out.I32(session.desiredOperatingMode);
    out.I32(static_cast<int32_t>(session.frames.size()));
    out.U8(session.autoSave);
    out.Placement(session.mainPlacement);
    for (const ConnFrameSession& frame : session.frames) {
        out.Placement(frame.placement);
        out.Columns(frame.dataView);
        out.Columns(frame.networkView);
        out.Columns(frame.nodePropView);
        out.Columns(frame.logView);
        out.I32(frame.splitLeft);
        out.I32(StoredPort(frame.port));
        out.I32(frame.baud);
        out.I32(frame.portBaud);
        out.U8(frame.n2kColumns ? 1 : 0);
        // Pads the record from 237 bytes to 244.
        out.Zeros(7);
    }
    return blob;
}

std::optional<Session> DecodeSession(std::span<const uint8_t> blob)
{
    if (blob.size() < kBlobHeaderSize)
        return std::nullopt;
    Reader in(blob);
    Session session;
    session.desiredOperatingMode = in.I32();
    const int32_t count = in.I32();
    // Whole records after the fixed part: a 600-byte blob holds (600 - 53) / 244 = 2.
    const std::size_t complete = (blob.size() - kBlobHeaderSize) / kConnFrameRecordSize;
    // A positive count with no whole record leaves nothing to restore; a count of 0 passes even
    // with bytes left over.
    if (count < 0 || (count > 0 && complete == 0))
        return std::nullopt;
    session.autoSave = in.U8();
    session.mainPlacement = in.Placement();
    // Every record read lies within the whole records the blob holds; frames past 32 are dropped.
    const std::size_t frames = std::min({static_cast<std::size_t>(count), complete, kMostConnections});
    session.frames.resize(frames);
    for (ConnFrameSession& frame : session.frames) {
        frame.placement = in.Placement();
        frame.dataView = in.Columns();
        frame.networkView = in.Columns();
        frame.nodePropView = in.Columns();
        frame.logView = in.Columns();
        frame.splitLeft = in.I32();
        frame.port = StoredPort(in.I32());
        frame.baud = in.I32();
        frame.portBaud = in.I32();
        // A flag byte other than 1 reads as false, so a 2 is written back as 0 and the bytes no
        // longer match.
        frame.n2kColumns = in.U8() == 1;
        in.Skip(7);
    }
    return session;
}

SessionReading ReadSession(std::span<const uint8_t> blob)
{
    SessionReading reading;
    reading.session = DecodeSession(blob);
    if (!reading.session)
        return reading;
    const Session& session = *reading.session;
    // Decoding drops or mends whatever lies outside the layout (a count beyond the records or the
    // slots, a port beyond 255, bytes over, a flag byte not 0 or 1, padding not zero): the blob is
    // whole only when writing its session again gives back every byte.
    const std::vector<uint8_t> again = EncodeSession(session);
    // The four-iterator std::equal also fails on any difference in length, so dropped records or
    // leftover bytes show here.
    reading.whole = std::equal(again.begin(), again.end(), blob.begin(), blob.end()) &&
                    (session.desiredOperatingMode == 1 || session.desiredOperatingMode == 2) &&
                    session.autoSave <= 1 && IsWrittenPlacement(session.mainPlacement) &&
                    std::all_of(session.frames.begin(), session.frames.end(), IsWrittenFrame);
    return reading;
}

}  // namespace ui::session
