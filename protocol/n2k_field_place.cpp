#include "protocol/n2k_field_place.h"

#include "protocol/field_value.h"
#include "protocol/n2k_tables.h"

std::optional<N2KFieldPlace_s> FindFieldPlace(uint32_t pgn, unsigned fieldNumber)
{
    const PGNDef_s* def = FindPGNDef(pgn);
    if (def == nullptr || def->fields == nullptr || fieldNumber == 0 || fieldNumber > def->fieldCount)
        return std::nullopt;
    const N2KFieldDef_s& field = def->fields[fieldNumber - 1];
    if (field.bitOffset < 0 || field.byteSize == 255 || (field.byteSize == 0 && field.bitSize == 255))
        return std::nullopt;
    const unsigned bits = field.byteSize != 0 ? field.byteSize * 8u : field.bitSize;
    if (bits == 0 || bits > 64)
        return std::nullopt;
    return N2KFieldPlace_s{static_cast<unsigned>(field.bitOffset), bits};
}

std::optional<uint64_t> ReadFieldBits(const N2KFieldPlace_s& place, const uint8_t* data, size_t length)
{
    if (static_cast<uint64_t>(place.bitOffset) + place.bitCount > static_cast<uint64_t>(length) * 8)
        return std::nullopt;
    FieldValue value;
    ExtractBits(value, place.bitCount, data, length, place.bitOffset, false);
    return static_cast<uint64_t>(value.value);
}
