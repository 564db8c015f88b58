// The PGNs whose data instance a user can rewrite, the instance fields a message offers, and the
// Write Fields group function (PGN 126208, function 5) that selects a message by its current
// instance and writes the new one.
#pragma once

#include "protocol/n2k_field_place.h"
#include "zcomms_messages.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace ui::datalist {

inline constexpr uint8_t kNoInstanceField = 255;

struct DataInstancePGN_s {
    uint32_t pgn;
    std::array<uint8_t, 3> fieldNumbers;  // counted from 1; kNoInstanceField fills the rest
};

extern const std::array<DataInstancePGN_s, 12> DataInstancePGNTable;

// The table row of a PGN, or null.
const DataInstancePGN_s* FindDataInstancePGN(uint32_t pgn);

// One instance field of a message: its number, its value (its own bits only; for PGN 127505 the
// four bits of the fluid instance, not the fluid type beside them) and the largest value it holds.
struct InstanceField {
    uint8_t fieldNumber;
    uint8_t value;
    uint8_t maximum;
};

// The row's fields, in the row's order, that the message holds: a field whose definition has no
// fixed place, that is wider than the one byte Write Fields gives a value, or that lies past the
// message's data is left out.
std::vector<InstanceField> OfferedInstanceFields(const N2KMsg_s& message, const DataInstancePGN_s& row);

// The Write Fields message to the chosen message's sender: priority 3, source 255 (the gateway
// puts its own address), every byte past the data zero. Each value takes the field's size rounded
// up to whole bytes, so an offered field gives eleven data bytes. Nothing when the field has no
// fixed place in the PGN's definition.
std::optional<N2KMsg_s> BuildWriteFieldsMessage(const N2KMsg_s& chosen, uint8_t fieldNumber, uint8_t currentValue,
                                                uint8_t newValue);

}  // namespace ui::datalist
