// Decodes arbitrary bytes as any PGN of the table with any length from 0 to 224 (or a length
// beyond the buffer), first as a build and then as a refresh. The data is an exact-size heap
// copy, so AddressSanitizer sees a read of even one byte past it.
#include "protocol/decode_tree_writer.h"
#include "protocol/field_value.h"
#include "protocol/n2k_decode.h"
#include "protocol/n2k_tables.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 3)
        return 0;
    const PGNDef_s& def = PGNDefTable[input[0] % kPGNDefCount];
    // Range rows take any PGN they cover; the low byte then says which.
    const uint32_t pgn = def.rangeType == 2 ? def.pgn + input[1] : def.pgn;
    const uint32_t selector = input[2];
    const uint8_t* bytes = input + 3;
    const size_t available = size - 3;

    // Selectors above 224 claim more data than the 224-byte buffer holds.
    const size_t held = std::min<size_t>(selector, kN2KDataCapacity);
    const uint32_t length = selector <= kN2KDataCapacity ? selector : selector + (selector & 0x0F) * 1000;
    std::vector<uint8_t> data(held);
    if (held != 0 && available != 0)
        std::memcpy(data.data(), bytes, std::min(held, available));

    const N2KMsgView_s view{0, pgn, 6, 1, 255, length, kN2KDataCapacity, data.empty() ? nullptr : data.data()};
    CDecodeTreeWriter writer;
    DecodeN2KToTree(writer, view);
    writer.StartRefresh();
    DecodeN2KToTree(writer, view);
    writer.EndRefresh();
    return 0;
}
