// Builds the data of an NMEA 2000 message from the built-in PGN table: fields are set by their index
// in the PGN's definition, in the units of the data dictionary (radians, metres, kelvin...), and
// land at the definition's bit offsets with its resolution. What is not set reads "not available"
// (all ones), as reserved bits do.
#pragma once

#include "zcomms_messages.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct PGNDef_s;
struct N2KFieldDef_s;

namespace sim {

class N2KComposer {
public:
    // The PGN must have a definition with fields.
    explicit N2KComposer(uint32_t pgn);

    // A physical value; rounded to the field's resolution and kept inside its valid range.
    N2KComposer& Set(unsigned field, double value);
    N2KComposer& SetRaw(unsigned field, uint64_t raw);
    // A fixed-length text field, padded with 0xFF.
    N2KComposer& SetText(unsigned field, std::string_view text);
    // Field `field` of repetition `repeat` of the repeated group it belongs to; the message grows to
    // hold the repetitions set so far.
    N2KComposer& SetInGroup(unsigned field, unsigned repeat, double value);
    N2KComposer& SetRawInGroup(unsigned field, unsigned repeat, uint64_t raw);

    const std::vector<uint8_t>& Data() const { return m_data; }
    uint32_t Pgn() const { return m_pgn; }
    // A message from source to destination (addressed PGNs only) with the given time stamp.
    N2KMsg_s Message(uint8_t source, uint8_t destination = 255, uint32_t timeStamp = 0) const;

private:
    const N2KFieldDef_s& Field(unsigned field) const;
    void WriteBits(unsigned bitOffset, unsigned bits, uint64_t raw);
    uint64_t Scaled(const N2KFieldDef_s& f, double value) const;
    unsigned GroupStride(unsigned field, unsigned& firstField) const;

    uint32_t m_pgn;
    const PGNDef_s* m_def;
    std::vector<uint8_t> m_data;
};

// Bits a field occupies; 0 for a field of variable size.
unsigned FieldBits(const N2KFieldDef_s& f);

// The table's default priority of the PGN; 6 for a PGN the table does not hold.
uint8_t TablePriority(uint32_t pgn);

}  // namespace sim
