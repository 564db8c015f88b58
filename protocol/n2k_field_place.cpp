/*
 * Finds a field of a PGN's definition by its number counted from 1, turns its size and offset into
 * a fixed bit place, and reads a field's raw bits from that place.
 */
#include "protocol/n2k_field_place.h"

#include "protocol/field_value.h"
#include "protocol/n2k_tables.h"

const N2KFieldDef_s* FindFieldDef(uint32_t pgn, unsigned fieldNumber)
{
    const PGNDef_s* def = FindPGNDef(pgn);
    // Number 0 and numbers past fieldCount give null; number n is entry n - 1.
    if (def == nullptr || def->fields == nullptr || fieldNumber == 0 || fieldNumber > def->fieldCount)
        return nullptr;
    return &def->fields[fieldNumber - 1];
}

unsigned FieldBits(const N2KFieldDef_s& f)
{
    // A byteSize of 255, or a zero byteSize with bitSize 255, marks a variable size.
    if (f.byteSize == 255 || (f.byteSize == 0 && f.bitSize == 255))
        return 0;
    return f.byteSize != 0 ? f.byteSize * 8u : f.bitSize;
}

std::optional<N2KFieldPlace_s> FieldPlaceOf(const N2KFieldDef_s& f)
{
    const unsigned bits = FieldBits(f);
    if (f.bitOffset < 0 || bits == 0 || bits > 64)
        return std::nullopt;
    return N2KFieldPlace_s{static_cast<unsigned>(f.bitOffset), bits};
}

std::optional<N2KFieldPlace_s> FindFieldPlace(uint32_t pgn, unsigned fieldNumber)
{
    const N2KFieldDef_s* field = FindFieldDef(pgn, fieldNumber);
    return field != nullptr ? FieldPlaceOf(*field) : std::nullopt;
}

std::optional<uint64_t> ReadFieldBits(const N2KFieldPlace_s& place, const uint8_t* data, size_t length)
{
    // The sum is taken in 64 bits so it cannot wrap; the bits are then read raw, with no
    // not-available check.
    if (static_cast<uint64_t>(place.bitOffset) + place.bitCount > static_cast<uint64_t>(length) * 8)
        return std::nullopt;
    FieldValue value;
    ExtractBits(value, place.bitCount, data, length, place.bitOffset, false);
    return static_cast<uint64_t>(value.value);
}
