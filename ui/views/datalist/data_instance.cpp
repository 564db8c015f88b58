/*
 * Lists the PGNs whose instance fields can be rewritten, reads those fields from a received
 * message, and composes the Write Fields command that changes one of them. A caller looks the PGN
 * up in the table, offers the fields that OfferedInstanceFields returns, then builds the command
 * from the chosen field's current and new value.
 */
#include "ui/views/datalist/data_instance.h"

#include "protocol/field_value.h"
#include "protocol/n2k_group_function.h"

#include <algorithm>

namespace ui::datalist {

namespace {

constexpr uint8_t kWriteFieldsPriority = 3;
constexpr uint8_t kAnySource = 255;

}  // namespace

// Each row names up to three field numbers, with 255 padding the unused slots. So 127509 offers
// three fields, 127507 two, and the rest one.
const std::array<DataInstancePGN_s, 12> DataInstancePGNTable = {{
    {127488, {1, 255, 255}},
    {127489, {1, 255, 255}},
    {127493, {1, 255, 255}},
    {127497, {1, 255, 255}},
    {127498, {1, 255, 255}},
    {127501, {1, 255, 255}},
    {127502, {1, 255, 255}},
    {127505, {1, 255, 255}},
    {127506, {2, 255, 255}},
    {127507, {1, 2, 255}},
    {127508, {1, 255, 255}},
    {127509, {1, 2, 3}},
}};

const DataInstancePGN_s* FindDataInstancePGN(uint32_t pgn)
{
    const auto row = std::find_if(DataInstancePGNTable.begin(), DataInstancePGNTable.end(),
                                  [pgn](const DataInstancePGN_s& r) { return r.pgn == pgn; });
    return row == DataInstancePGNTable.end() ? nullptr : &*row;
}

std::vector<InstanceField> OfferedInstanceFields(const N2KMsg_s& message, const DataInstancePGN_s& row)
{
    std::vector<InstanceField> fields;
    for (uint8_t number : row.fieldNumbers) {
        if (number == kNoInstanceField)
            continue;
        const auto place = FindFieldPlace(row.pgn, number);
        // Fields wider than eight bits are skipped, so the uint8_t casts below never cut off a
        // value or a maximum.
        if (!place || place->bitCount > 8)
            continue;
        const auto value = ReadFieldBits(*place, message.data, N2KReadableLength(message.length));
        if (!value)
            continue;
        fields.push_back({number, static_cast<uint8_t>(*value), static_cast<uint8_t>(FieldMaximum(*place))});
    }
    return fields;
}

std::optional<N2KMsg_s> BuildWriteFieldsMessage(const N2KMsg_s& chosen, uint8_t fieldNumber, uint8_t currentValue,
                                                uint8_t newValue)
{
    // The selection pair picks out the target by its current value; the parameter pair carries the
    // value to write.
    const N2KParameter_s selection[] = {{fieldNumber, currentValue}};
    const N2KParameter_s parameter[] = {{fieldNumber, newValue}};
    const N2KComposer message = WriteFieldsCommand(chosen.pgn, selection, parameter);
    if (!message.Ok())
        return std::nullopt;
    N2KMsg_s out = message.Message(kAnySource, chosen.source);
    // The composed message's priority is replaced with kWriteFieldsPriority.
    out.priority = kWriteFieldsPriority;
    return out;
}

}  // namespace ui::datalist
