// A program's version block: named values addressed by path, as a version resource is queried.
//   "\"                                the 52-byte fixed file information (FixedFileInfo_s)
//   "\VarFileInfo\Translation"         32-bit entries: language in the low 16 bits, code page in the high 16
//   "\StringFileInfo\LLLLCCCC\<Key>"   a zero-terminated 8-bit string (language and code page in hex)
// Byte layout, little-endian, every item starting on a 4-byte boundary:
//   "KSVB", u32 total size, u32 entry count, then per entry: u32 path length (with its zero byte),
//   u32 value length, the path, the value.
// The build writes the program's own block (resources/version); blocks are read from files by
// VersionResources (version_resources.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint32_t kFixedFileInfoSize = 52;
inline constexpr uint32_t kFixedFileInfoSignature = 0xFEEF04BDu;
// Blocks larger than this are treated as corrupt.
inline constexpr uint32_t kMaxVersionBlockSize = 64 * 1024;

struct FixedFileInfo_s {
    uint32_t signature = kFixedFileInfoSignature;
    uint32_t structVersion = 0x00010000u;
    uint32_t fileVersionMS = 0;  // major << 16 | minor
    uint32_t fileVersionLS = 0;  // patch << 16 | build
    uint32_t productVersionMS = 0;
    uint32_t productVersionLS = 0;
    uint32_t fileFlagsMask = 0;
    uint32_t fileFlags = 0;
    uint32_t fileOS = 0;
    uint32_t fileType = 0;
    uint32_t fileSubtype = 0;
    uint32_t fileDateMS = 0;
    uint32_t fileDateLS = 0;
};

std::vector<uint8_t> EncodeFixedFileInfo(const FixedFileInfo_s& info);
// False unless the bytes are exactly kFixedFileInfoSize long.
bool DecodeFixedFileInfo(std::span<const uint8_t> bytes, FixedFileInfo_s& info);

// "\StringFileInfo\LLLLCCCC\<key>" with upper-case hexadecimal digits.
std::string StringFileInfoPath(uint16_t language, uint16_t codePage, std::string_view key);

class VersionBlockWriter {
public:
    // Any value under any path, as given (tests use it for malformed values).
    void Add(std::string_view path, std::span<const uint8_t> value);
    void AddFixedFileInfo(const FixedFileInfo_s& info);
    // An empty list still writes the entry, with no translations in it.
    void AddTranslations(std::span<const uint32_t> translations);
    void AddString(uint16_t language, uint16_t codePage, std::string_view key, std::string_view value);

    std::vector<uint8_t> Bytes() const;

private:
    struct Entry {
        std::string path;
        std::vector<uint8_t> value;
    };
    std::vector<Entry> m_entries;
};

// Finds the value stored under subBlock (compared without regard to ASCII case). False when the block
// is malformed or holds no such path; the value then stays untouched.
bool QueryVersionValue(std::span<const uint8_t> block, std::string_view subBlock,
                       std::span<const uint8_t>& value);

}  // namespace platform
