// Writes the program's version block: the fixed information from the four version numbers and, under
// the one translation English (United States) / Windows-1252, each Key=Value string given.
// Usage: keelsight_make_version_block <output> <major> <minor> <patch> <tweak> [Key=Value]...
#include "platform/version_block.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// English (United States), the one language under which every string is added.
constexpr uint16_t kLanguage = 0x0409;
constexpr uint16_t kCodePage = 1252;
constexpr uint32_t kFileFlagsMask = 0x3F;
constexpr uint32_t kFileTypeApplication = 1;

// Accepts only a whole decimal number from 0 to 0xFFFF, because each version part fills 16 bits of
// a 32-bit field.
bool ParsePart(const char* text, uint32_t& part)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // end == text rejects text with no digits, *end != '\0' rejects trailing characters such as
    // "3a", and a "-1" wraps to a huge value that the bound refuses.
    if (end == text || *end != '\0' || value > 0xFFFF)
        return false;
    part = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    uint32_t parts[4];
    // The argc test comes first, so argv[2] to argv[5] are read only when they exist.
    if (argc < 6 || !ParsePart(argv[2], parts[0]) || !ParsePart(argv[3], parts[1]) || !ParsePart(argv[4], parts[2]) ||
        !ParsePart(argv[5], parts[3])) {
        std::fprintf(stderr, "usage: %s <output> <major> <minor> <patch> <tweak> [Key=Value]...\n", argv[0]);
        return 2;
    }

    platform::FixedFileInfo_s fixed;
    fixed.fileVersionMS = parts[0] << 16 | parts[1];
    fixed.fileVersionLS = parts[2] << 16 | parts[3];
    fixed.productVersionMS = fixed.fileVersionMS;
    fixed.productVersionLS = fixed.fileVersionLS;
    fixed.fileFlagsMask = kFileFlagsMask;
    fixed.fileType = kFileTypeApplication;

    platform::VersionBlockWriter writer;
    writer.AddFixedFileInfo(fixed);
    // The translation word carries the code page in its high 16 bits and the language in its low
    // 16, so 1252 (0x04E4) and 0x0409 give 0x04E40409.
    const uint32_t translation = static_cast<uint32_t>(kCodePage) << 16 | kLanguage;
    writer.AddTranslations({&translation, 1});
    for (int i = 6; i < argc; ++i) {
        const std::string item = argv[i];
        const size_t eq = item.find('=');
        // An empty key is refused, but an empty value such as "Comments=" is allowed.
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "%s: expected Key=Value, got '%s'\n", argv[0], argv[i]);
            return 2;
        }
        // The split is at the first '=', so a value may itself contain '='.
        writer.AddString(kLanguage, kCodePage, item.substr(0, eq), item.substr(eq + 1));
    }

    // The block is taken only after every part has been added.
    const std::vector<uint8_t> block = writer.Bytes();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    // The stream state after close covers both an output file that could not be opened and a write
    // that failed.
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
