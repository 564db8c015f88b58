/*
 * Writes and reads the fixed, zero-terminated configuration text slots, and decodes an address
 * claim's NAME field by field through the claim's PGN definition and the data dictionary.
 */
#include "link/model/n2k_device_records.h"

#include "link/comms/reply_records.h"
#include "protocol/field_value.h"
#include "protocol/n2k_tables.h"

#include <algorithm>
#include <cstring>

void SetConfigurationText(sConfigurationInformation& info, int index, std::string_view text)
{
    if (index < 0 || index > 2)
        return;
    char* slot = info.text[index];
    const std::size_t n = std::min(text.size(), kConfigurationTextMax);
    // Zeroing the whole slot before the copy keeps its last byte a terminator: a 100-character
    // text keeps 71 characters, and byte 71 stays 0.
    std::memset(slot, 0, kConfigurationTextSlot);
    if (n != 0)
        std::memcpy(slot, text.data(), n);
}

std::string_view ConfigurationText(const sConfigurationInformation& info, int index)
{
    if (index < 0 || index > 2)
        return {};
    return FieldText(info.text[index]);
}

bool DecodeCANName(const uint8_t* data, std::size_t length, sCANName& name)
{
    // Reset first, so any field that is skipped or fails to extract stays zero.
    name = sCANName{};
    const PGNDef_s* def = FindPGNDef(kPGNAddressClaim);
    if (def == nullptr || def->fields == nullptr)
        return false;
    for (uint32_t i = 0; i < def->fieldCount; ++i) {
        const N2KFieldDef_s& field = def->fields[i];
        const DataDictEntry_s& dd = DataDictionary[field.ddRow];
        // Skipped fields still advance i, so the case numbers follow the definition's field order.
        if (dd.basicKind != kKindBits)
            continue;
        FieldValue v;
        ExtractBits(v, dd.bitSize, data, length, static_cast<unsigned>(field.bitOffset), false);
        const bool kept = v.status == FS_VALID;
        const auto value = static_cast<uint32_t>(v.value);
        if (kept) {
            switch (i) {
            case 0: name.uniqueNumber = value & 0x1FFFFF; break;
            case 1: name.manufacturerCode = static_cast<uint16_t>(value & 0x7FF); break;
            case 2: name.deviceInstanceLower = static_cast<uint8_t>(value & 0x7); break;
            case 3: name.deviceInstanceUpper = static_cast<uint8_t>(value & 0x1F); break;
            case 4: name.deviceFunction = static_cast<uint8_t>(value); break;
            case 6: name.deviceClass = static_cast<uint8_t>(value & 0x7F); break;
            case 7: name.systemInstance = static_cast<uint8_t>(value & 0xF); break;
            case 8: name.industryGroup = static_cast<uint8_t>(value & 0x7); break;
            default: break;
            }
        }
        // The industry group is the last field read, and only its extraction decides the result;
        // earlier fields that fail just stay zero.
        if (i == 8)
            return kept;
    }
    return false;
}
