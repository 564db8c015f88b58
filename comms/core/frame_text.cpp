/*
 * Turns one gateway frame into a single line of readable text. DescribeFrame picks a decoder by
 * frame kind, formats the decoded header fields and appends the payload bytes in hex. A kind with
 * no case, or a payload that fails to decode, falls back to a generic malformed line showing the
 * raw bytes.
 */
#include "comms/core/frame_text.h"

#include "comms/core/gateway_messages.h"

#include <cstdio>

namespace gateway {

// Example: bytes {0x0A, 0xFF} give "0A FF"; reserving three characters per byte covers the
// separating spaces.
std::string HexBytes(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (uint8_t b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

namespace {

// The ": " separator is added only when there are bytes, so an empty payload leaves the head
// unchanged.
std::string WithBytes(std::string head, std::span<const uint8_t> bytes)
{
    if (!bytes.empty()) {
        head += ": ";
        head += HexBytes(bytes);
    }
    return head;
}

std::string Format(const char* format, auto... args)
{
    // snprintf cuts any result longer than 159 characters at the buffer's end.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

std::string DescribeN2K(std::span<const uint8_t> payload)
{
    N2KMsg_s m;
    if (!DecodeN2K(payload, m))
        return {};
    return WithBytes(Format("N2K pri %u pgn %u src %u dst %u time %u len %u", unsigned{m.priority},
                            unsigned{m.pgn}, unsigned{m.source}, unsigned{m.destination},
                            unsigned{m.timeStamp}, unsigned{m.length}),
                     {m.data, m.length});
}

std::string DescribeN183(std::span<const uint8_t> payload)
{
    N183Msg_s m;
    if (!DecodeN183(payload, m))
        return {};
    // The sentence is copied by its length, so m.text needs no terminator.
    return Format("0183 time %u ", unsigned{m.timeStamp}) + std::string(m.text, m.length);
}

std::string DescribeCommand(std::span<const uint8_t> payload)
{
    const auto c = DecodeCommand(payload);
    // A command counts as described only if it decodes and its arguments are valid for its code;
    // otherwise the malformed fallback is used.
    if (!c || !CommandArgsValid(*c))
        return {};
    return WithBytes(Format("CMD stream %u %s", unsigned{c->stream}, CommandName(c->code)), c->args);
}

std::string DescribeReply(std::span<const uint8_t> payload)
{
    const auto r = DecodeReply(payload);
    if (!r)
        return {};
    const auto& h = r->header;
    return WithBytes(Format("REPLY 0x%04X stream %u error %d device 0x%08X model %u", unsigned{h.id},
                            unsigned{h.stream}, int{h.error}, unsigned{h.deviceId}, unsigned{h.modelId}),
                     r->payload);
}

}  // namespace

std::string DescribeFrame(uint8_t kind, std::span<const uint8_t> payload)
{
    std::string text;
    // A kind byte that matches no enumerator falls through the switch, leaving the text empty.
    switch (static_cast<FrameKind>(kind)) {
    case FrameKind::N2KFromBus:
    case FrameKind::N2KToBus: text = DescribeN2K(payload); break;
    case FrameKind::N183FromLine:
    case FrameKind::N183ToLine: text = DescribeN183(payload); break;
    case FrameKind::Command: text = DescribeCommand(payload); break;
    case FrameKind::Reply: text = DescribeReply(payload); break;
    }
    if (text.empty())
        text = WithBytes(Format("kind 0x%02X (malformed), %zu bytes", unsigned{kind}, payload.size()), payload);
    return text;
}

}  // namespace gateway
