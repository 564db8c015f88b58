/*
 * Serializes and searches version blocks. VersionBlockWriter collects path and value entries in
 * insertion order, and Bytes lays them out little-endian with 4-byte padding. QueryVersionValue
 * walks that same layout entry by entry, checking every length against the recorded total before
 * reading. It returns a view into the caller's bytes. Helpers encode the thirteen-word fixed file
 * information and build string-table paths.
 */
#include "platform/version_block.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace platform {

namespace {

constexpr uint8_t kMagic[4] = {'K', 'S', 'V', 'B'};
// The magic, the total size and the entry count, four bytes each.
constexpr uint32_t kHeaderSize = 12;
// The path length and the value length that precede each entry's path.
constexpr uint32_t kEntryHeaderSize = 8;

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void SetU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The caller must ensure that four bytes are readable at p.
uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void PadTo4(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// Works in 64 bits, so a length near the 32-bit limit cannot wrap: 5 gives 8, and 8 stays 8.
uint64_t Padded4(uint64_t n)
{
    return (n + 3) & ~uint64_t{3};
}

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold; other bytes, including UTF-8 sequences, must match exactly.
bool SamePath(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeFixedFileInfo(const FixedFileInfo_s& info)
{
    std::vector<uint8_t> out;
    // Thirteen words of four bytes make the 52 bytes of kFixedFileInfoSize, in the order
    // DecodeFixedFileInfo reads them back.
    for (uint32_t word : {info.signature, info.structVersion, info.fileVersionMS, info.fileVersionLS,
                          info.productVersionMS, info.productVersionLS, info.fileFlagsMask, info.fileFlags,
                          info.fileOS, info.fileType, info.fileSubtype, info.fileDateMS, info.fileDateLS})
        PutU32(out, word);
    return out;
}

bool DecodeFixedFileInfo(std::span<const uint8_t> bytes, FixedFileInfo_s& info)
{
    if (bytes.size() != kFixedFileInfoSize)
        return false;
    uint32_t* const words[] = {&info.signature,        &info.structVersion,    &info.fileVersionMS,
                               &info.fileVersionLS,    &info.productVersionMS, &info.productVersionLS,
                               &info.fileFlagsMask,    &info.fileFlags,        &info.fileOS,
                               &info.fileType,         &info.fileSubtype,      &info.fileDateMS,
                               &info.fileDateLS};
    for (size_t i = 0; i < std::size(words); ++i)
        *words[i] = GetU32(bytes.data() + 4 * i);
    return true;
}

std::string StringFileInfoPath(uint16_t language, uint16_t codePage, std::string_view key)
{
    char translation[9];
    // Language 0x0407 with code page 0x04E4 gives "040704E4". Nine bytes hold the eight digits and
    // the terminator.
    std::snprintf(translation, sizeof translation, "%04X%04X", static_cast<unsigned>(language),
                  static_cast<unsigned>(codePage));
    std::string path = "\\StringFileInfo\\";
    path += translation;
    path += '\\';
    path += key;
    return path;
}

void VersionBlockWriter::Add(std::string_view path, std::span<const uint8_t> value)
{
    // Duplicate paths are kept; a query returns the first match in insertion order.
    m_entries.push_back({std::string(path), std::vector<uint8_t>(value.begin(), value.end())});
}

void VersionBlockWriter::AddFixedFileInfo(const FixedFileInfo_s& info)
{
    Add("\\", EncodeFixedFileInfo(info));
}

void VersionBlockWriter::AddTranslations(std::span<const uint32_t> translations)
{
    std::vector<uint8_t> value;
    for (uint32_t t : translations)
        PutU32(value, t);
    Add("\\VarFileInfo\\Translation", value);
}

void VersionBlockWriter::AddString(uint16_t language, uint16_t codePage, std::string_view key,
                                   std::string_view value)
{
    std::vector<uint8_t> text(value.begin(), value.end());
    // The terminator is stored as part of the value, so the value length counts it.
    text.push_back(0);
    Add(StringFileInfoPath(language, codePage, key), text);
}

std::vector<uint8_t> VersionBlockWriter::Bytes() const
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    // A placeholder for the total size, patched once every entry has been written.
    PutU32(out, 0);
    PutU32(out, static_cast<uint32_t>(m_entries.size()));
    for (const Entry& e : m_entries) {
        PutU32(out, static_cast<uint32_t>(e.path.size() + 1));
        PutU32(out, static_cast<uint32_t>(e.value.size()));
        out.insert(out.end(), e.path.begin(), e.path.end());
        out.push_back(0);
        PadTo4(out);
        out.insert(out.end(), e.value.begin(), e.value.end());
        PadTo4(out);
    }
    // The total covers the header and the padding after the last value.
    SetU32(out, 4, static_cast<uint32_t>(out.size()));
    return out;
}

bool QueryVersionValue(std::span<const uint8_t> block, std::string_view subBlock,
                       std::span<const uint8_t>& value)
{
    if (block.size() < kHeaderSize || !std::equal(kMagic, kMagic + 4, block.begin()))
        return false;
    // Bytes beyond total are ignored, and every bound below is checked against total rather than
    // the span size.
    const uint64_t total = GetU32(block.data() + 4);
    if (total < kHeaderSize || total > block.size())
        return false;
    const uint32_t count = GetU32(block.data() + 8);
    uint64_t at = kHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // The 64-bit offsets cannot overflow even with lengths near the 32-bit limit.
        if (at + kEntryHeaderSize > total)
            return false;
        const uint64_t pathLength = GetU32(block.data() + at);
        const uint64_t valueLength = GetU32(block.data() + at + 4);
        const uint64_t pathAt = at + kEntryHeaderSize;
        const uint64_t valueAt = pathAt + Padded4(pathLength);
        const uint64_t next = valueAt + Padded4(valueLength);
        // Checking next against total first keeps the terminator read inside the block, since next
        // covers the padded path. A zero path length has no terminator, so it is rejected before
        // that read.
        if (pathLength == 0 || next > total || block[pathAt + pathLength - 1] != 0)
            return false;
        const std::string_view path(reinterpret_cast<const char*>(block.data() + pathAt), pathLength - 1);
        if (SamePath(path, subBlock)) {
            // The view excludes the padding and stays valid only while the caller's block storage
            // lives.
            value = block.subspan(valueAt, valueLength);
            return true;
        }
        at = next;
    }
    return false;
}

}  // namespace platform
