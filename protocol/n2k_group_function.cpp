/*
 * Builds request messages with N2KComposer: ISO requests and negative acknowledgements by setting
 * fields in place, and group functions by setting the function code and PGN in Head, then
 * appending the rest bit after bit. Any refusal, such as an unknown field number or a count above
 * 255 for its byte, stays in the returned composer for the caller to check with Ok.
 */
#include "protocol/n2k_group_function.h"

#include "protocol/n2k_field_place.h"

namespace {

// Fields of PGN 126208 and 59392 by index in their definitions.
constexpr unsigned kFunctionCodeField = 0;
constexpr unsigned kFunctionPGNField = 1;
constexpr unsigned kAckControlField = 0;
constexpr unsigned kAckPGNField = 3;

constexpr uint8_t kPriorityUnchanged = 8;
constexpr uint8_t kNegativeAcknowledgment = 1;
constexpr std::size_t kSingleFrame = 8;

N2KComposer Head(N2KGroupFunction_e function, uint32_t pgn)
{
    // Starts with no data, so what callers append follows directly after the two fields SetRaw
    // places.
    N2KComposer c = N2KComposer::Empty(kN2KGroupFunctionPGN);
    c.SetRaw(kFunctionCodeField, static_cast<uint8_t>(function)).SetRaw(kFunctionPGNField, pgn);
    return c;
}

void AppendPairs(N2KComposer& c, uint32_t pgn, std::span<const N2KParameter_s> pairs)
{
    for (const N2KParameter_s& p : pairs)
        c.Append(8, p.fieldNumber).AppendParameter(FindFieldDef(pgn, p.fieldNumber), p.value, p.text);
}

}  // namespace

N2KComposer ISORequest(uint32_t requestedPgn)
{
    N2KComposer c(kN2KISORequestPGN);
    c.SetRaw(0, requestedPgn);
    return c;
}

N2KComposer ISONegativeAcknowledgment(uint32_t requestedPgn)
{
    N2KComposer c(kN2KISOAcknowledgmentPGN);
    c.SetRaw(kAckControlField, kNegativeAcknowledgment).SetRaw(kAckPGNField, requestedPgn);
    return c;
}

N2KComposer GroupFunctionCommand(uint32_t pgn, std::span<const N2KParameter_s> parameters)
{
    N2KComposer c = Head(N2KGroupFunction_e::Command, pgn);
    // Priority nibble 8, then four reserved one bits, then the parameter count in one byte.
    c.Append(4, kPriorityUnchanged).AppendOnes(4).Append(8, parameters.size());
    AppendPairs(c, pgn, parameters);
    return c;
}

N2KComposer WriteFieldsCommand(uint32_t pgn, std::span<const N2KParameter_s> selections,
                               std::span<const N2KParameter_s> parameters)
{
    N2KComposer c = Head(N2KGroupFunction_e::WriteFields, pgn);
    c.AppendOnes(8).Append(8, selections.size()).Append(8, parameters.size());
    AppendPairs(c, pgn, selections);
    AppendPairs(c, pgn, parameters);
    return c;
}

N2KComposer GroupFunctionAcknowledge(uint32_t pgn, uint8_t pgnError, std::span<const uint8_t> parameterErrors)
{
    N2KComposer c = Head(N2KGroupFunction_e::Acknowledge, pgn);
    c.Append(4, pgnError).Append(4, 0).Append(8, parameterErrors.size());
    for (uint8_t error : parameterErrors)
        c.Append(4, error);
    // An odd number of four-bit codes is closed with four ones, so the message ends on a whole
    // byte; e.g. three codes take 12 bits plus 4 ones, two bytes.
    if (parameterErrors.size() % 2 != 0)
        c.AppendOnes(4);
    c.PadTo(kSingleFrame);
    return c;
}
