// Reading of one arbitrary session blob, with the checks that must hold for any bytes at all.
// Shared by the fuzz target and the session tests.
#pragma once

#include "ui/session/codec/session_blob.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Returns the first broken rule, or an empty text.
inline std::string ExerciseSessionBlob(const uint8_t* input, size_t size)
{
    using namespace ui::session;
    // An exact-size heap copy, so AddressSanitizer sees a read of even one byte too many.
    const std::vector<uint8_t> bytes(input, input + size);
    const SessionReading reading = ReadSession(bytes);
    const std::optional<Session> session = DecodeSession(bytes);
    if (reading.session != session)
        return "reading for the whole gives another session than decoding";
    if (!session)
        return reading.whole ? "no session read whole" : "";
    if (reading.whole && EncodeSession(*session) != bytes)
        return "a blob read whole that is not the session's own blob";
    if (size < kBlobHeaderSize)
        return "a session read from fewer bytes than the fixed part";
    if (session->frames.size() > kMostConnections)
        return "more connections than the program can have";
    if (session->frames.size() > (size - kBlobHeaderSize) / kConnFrameRecordSize)
        return "more connections than the blob holds records";
    for (const ConnFrameSession& frame : session->frames)
        for (const ColumnWidths* columns : {&frame.dataView, &frame.networkView, &frame.nodePropView, &frame.logView})
            if (columns->count < 0 || columns->count > static_cast<int32_t>(kWidthSlots))
                return "a column count outside the ten slots";
    const std::vector<uint8_t> again = EncodeSession(*session);
    if (again.size() != kBlobHeaderSize + session->frames.size() * kConnFrameRecordSize)
        return "the session's own blob is not of its size";
    if (DecodeSession(again) != session)
        return "the session's own blob does not read back as the same session";
    return {};
}
