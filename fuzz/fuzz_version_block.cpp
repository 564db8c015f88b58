// Loads arbitrary bytes as a program's version block: malformed blocks must fail or load, never read
// outside the block.
#include "platform/version_block.h"
#include "platform/version_resources.h"
#include "protocol/file_version.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size < 2)
        return 0;
    platform::MemoryVersionResources resources;
    resources.SetLanguage(static_cast<uint16_t>(input[0] | input[1] << 8));
    // An exact-size heap copy, so AddressSanitizer sees a read of even one byte too many.
    resources.SetBlock("program", std::vector<uint8_t>(input + 2, input + size));
    VexLib::FileVersion version(resources);
    version.Load("program");

    const std::vector<uint8_t> block(input + 2, input + size);
    std::span<const uint8_t> value;
    platform::QueryVersionValue(block, "\\", value);
    platform::QueryVersionValue(block, "\\VarFileInfo\\Translation", value);
    return 0;
}
