// Reads every field of a chosen PGN from arbitrary bytes with arbitrary lengths: nothing may be
// read outside the data, whatever the offsets, sizes and lengths.
#include "protocol/field_value.h"
#include "protocol/n2k_tables.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 6)
        return 0;
    const PGNDef_s& def = PGNDefTable[input[0] % kPGNDefCount];
    const unsigned probeBits = input[1];
    const unsigned probeOffset = static_cast<unsigned>(input[2]) << 3 | (input[3] & 7);
    // An exact-size heap copy, so AddressSanitizer sees a read of even one byte too many.
    std::vector<uint8_t> data(input + 4, input + size);

    for (uint32_t i = 0; i < def.fieldCount; ++i) {
        const N2KFieldDef_s& f = def.fields[i];
        const DataDictEntry_s& dd = DataDictionary[f.ddRow];
        const unsigned offset = f.bitOffset < 0 ? probeOffset : static_cast<unsigned>(f.bitOffset);
        FieldValue v;
        ExtractBits(v, dd.bitSize, data.data(), data.size(), offset, (i & 1) != 0);
        ExtractBytes(v, &dd, data.data(), data.size(), dd.byteSize, offset);
        ExtractBytes(v, &dd, data.data(), data.size(), f.byteSize, offset);
    }
    FieldValue v;
    ExtractBits(v, probeBits, data.data(), data.size(), probeOffset, true);
    RescaleValue(v, static_cast<int8_t>(input[1]));
    MulDivValue(v, static_cast<int8_t>(input[2]), input[3]);
    SubtractScaledOffset(v, 27315, static_cast<int8_t>(input[3]));
    return 0;
}
