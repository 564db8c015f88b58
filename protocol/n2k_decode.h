// Decodes one NMEA 2000 message into the numbered text lines of the detailed view: five header
// lines, then one line per field, with a "---- Repeat Section #n" line before each pass of a
// repeated group. Nothing is read beyond the message's data (its length, at most 224 bytes).
#pragma once

#include "protocol/decode_tree_writer.h"
#include "protocol/n2k_tables.h"

#include <cstdint>

// The view of one message the decoder reads; the caller builds it from an N2KMsg_s.
struct N2KMsgView_s {
    uint32_t timeStamp;  // ms
    uint32_t pgn;
    uint8_t priority;
    uint8_t source;
    uint8_t destination;
    uint32_t length;     // data bytes
    uint32_t capacity;   // 224, the data buffer of N2KMsg_s; not read by the decoder
    const uint8_t* data;
};

// True when the message was decoded to its end (or to a repeat count of 0 or 255). False when its
// PGN has no definition (no lines), when the data ended before a field or inside one (the lines
// so far stay; a field cut off by the end shows "Not Available"), or when a pass of a repeated
// group advanced nothing.
bool DecodeN2KToTree(CDecodeTreeWriter& writer, const N2KMsgView_s& msg);

// Writes the line of one field read at bitCursor and advances the cursor past it. False when the
// field reaches past the data: its line then shows "Not Available".
bool DecodeN2KField(const N2KMsgView_s& msg, const N2KFieldDef_s& field, CDecodeTreeWriter& writer,
                    unsigned& bitCursor);

// The repeat count of the counted group that starts at groupStart, read at its count field's
// stored offset with the count field's own row, whatever its status. False when the count field
// lies outside the data (or has no fixed offset): there is then no group.
bool ReadRepeatCount(const N2KMsgView_s& msg, const PGNDef_s& def, const N2KFieldDef_s& groupStart,
                     uint64_t& count);

// True when the decoder reads all ones in bit field `fieldIndex` (from 0) of the PGN as "Not
// Available" and all ones less one as "Out of range": only where the first repository row of the
// (PGN, field) pair sets the flag. Every other bit field reads every value as a value.
bool BitFieldChecksNotAvailable(uint32_t pgn, unsigned fieldIndex);
