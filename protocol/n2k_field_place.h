// Where a field of fixed size lies in an NMEA 2000 message, taken from its PGN's definition, for
// code that must read or write one field of a message by its number (group functions number
// fields from 1).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

struct N2KFieldDef_s;

struct N2KFieldPlace_s {
    unsigned bitOffset;
    unsigned bitCount;  // 1 to 64
};

// Field `fieldNumber` (counted from 1) of the PGN's definition; null when the PGN has no definition
// or no such field.
const N2KFieldDef_s* FindFieldDef(uint32_t pgn, unsigned fieldNumber);

// Bits a field occupies; 0 for a field of variable size.
unsigned FieldBits(const N2KFieldDef_s& f);

// Where the field lies; nothing when its place or size is not fixed.
std::optional<N2KFieldPlace_s> FieldPlaceOf(const N2KFieldDef_s& f);

// Field `fieldNumber` (counted from 1) of the PGN's definition. Nothing when the PGN has no
// definition or no such field, or when the field's place or size is not fixed.
std::optional<N2KFieldPlace_s> FindFieldPlace(uint32_t pgn, unsigned fieldNumber);

// The field's raw bits, little-endian; nothing when they reach past the first `length` bytes.
std::optional<uint64_t> ReadFieldBits(const N2KFieldPlace_s& place, const uint8_t* data, size_t length);

// The largest raw value `bits` bits hold: all of them ones.
constexpr uint64_t RawMaximum(unsigned bits)
{
    return bits >= 64 ? UINT64_MAX : (uint64_t{1} << bits) - 1;
}

// The largest raw value the field holds.
inline uint64_t FieldMaximum(const N2KFieldPlace_s& place)
{
    return RawMaximum(place.bitCount);
}
