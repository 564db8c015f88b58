/*
 * Reads a file's version block through a platform::VersionResources backend. Load sizes and reads
 * the whole block, decodes its fixed part, picks one entry from the Translation list and fetches
 * each of the twelve keys under that entry's StringFileInfo prefix. Every Load starts with Reset,
 * and the fixed fields reach m_fixed only after every check has passed.
 */
#include "protocol/file_version.h"

#include "platform/version_block.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

namespace VexLib {

namespace {

// Entry index of the Translation list, read as a 4-byte little-endian word; callers keep index
// below size / 4.
uint32_t TranslationAt(std::span<const uint8_t> translations, size_t index)
{
    const uint8_t* p = translations.data() + 4 * index;
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// Example: mostSignificant 0x00010002 and leastSignificant 0x00030004 give parts {4, 3, 2, 1}.
void SplitVersion(uint32_t mostSignificant, uint32_t leastSignificant, uint16_t (&parts)[4])
{
    parts[0] = static_cast<uint16_t>(leastSignificant & 0xFFFFu);
    parts[1] = static_cast<uint16_t>(leastSignificant >> 16);
    parts[2] = static_cast<uint16_t>(mostSignificant & 0xFFFFu);
    parts[3] = static_cast<uint16_t>(mostSignificant >> 16);
}

}  // namespace

const char* const FileVersion::kKeyNames[kKeyCount] = {
    "CompanyName",  "FileDescription", "FileVersion", "InternalName",    "LegalCopyright", "OriginalFileName",
    "ProductName",  "ProductVersion",  "Comments",    "LegalTrademarks", "PrivateBuild",   "SpecialBuild",
};

FileVersion::FileVersion() : FileVersion(platform::SystemVersionResources()) {}

FileVersion::FileVersion(platform::VersionResources& resources) : m_resources(&resources)
{
    Reset();
}

void FileVersion::Reset()
{
    for (std::string& s : m_strings)
        s.clear();
    std::fill(std::begin(m_fixed.fileVersion), std::end(m_fixed.fileVersion), uint16_t{0});
    std::fill(std::begin(m_fixed.productVersion), std::end(m_fixed.productVersion), uint16_t{0});
}

bool FileVersion::Load(const char* fileName)
{
    platform::FixedFileInfo_s fixed;
    Reset();

    const uint32_t size = m_resources->BlockSize(fileName);
    if (size == 0)
        return false;
    std::vector<uint8_t> data(size);
    if (!m_resources->ReadBlock(fileName, data))
        return false;

    std::span<const uint8_t> root;
    // A block without a root value passes; only a root that is present but fails to decode fails
    // the load.
    if (platform::QueryVersionValue(data, "\\", root) && !platform::DecodeFixedFileInfo(root, fixed))
        return false;

    std::span<const uint8_t> translations;
    platform::QueryVersionValue(data, "\\VarFileInfo\\Translation", translations);
    if (translations.size() < 4)
        return false;
    // Fallback order: the user's language, then 0, then 9, and last the first entry. Example: user
    // language 0x0407 against a single entry 0x04B00409 misses on 0x0407 and on 0, then 9 matches
    // the low byte.
    const uint16_t userLanguage = m_resources->UserDefaultLanguage();
    uint32_t chosen = 0;
    // Each walk tries the whole language before its low byte, so the user's exact language wins first.
    if (!FindTranslation(translations, userLanguage, chosen, true) && !FindTranslation(translations, 0, chosen, true) &&
        !FindTranslation(translations, 9, chosen, true))
        chosen = TranslationAt(translations, 0);

    // The entry's low 16 bits go first and its high 16 bits second; the prefix is built with an
    // empty key, and QueryString appends each key name to it.
    const std::string prefix =
        platform::StringFileInfoPath(static_cast<uint16_t>(chosen & 0xFFFFu), static_cast<uint16_t>(chosen >> 16), "");
    for (unsigned key = 0; key < kKeyCount; ++key)
        m_strings[key] = QueryString(prefix, kKeyNames[key], data);

    m_fixed.fileFlagsMask = fixed.fileFlagsMask;
    m_fixed.fileFlags = fixed.fileFlags;
    m_fixed.fileOS = fixed.fileOS;
    m_fixed.fileType = fixed.fileType;
    m_fixed.fileSubtype = fixed.fileSubtype;
    SplitVersion(fixed.fileVersionMS, fixed.fileVersionLS, m_fixed.fileVersion);
    SplitVersion(fixed.productVersionMS, fixed.productVersionLS, m_fixed.productVersion);
    m_fixed.fileDate = static_cast<uint64_t>(fixed.fileDateMS) << 32 | fixed.fileDateLS;
    return true;
}

bool FileVersion::LoadFromModule(platform::ModuleHandle module)
{
    std::string fileName;
    if (!m_resources->ModuleFileName(module, fileName))
        return false;
    return Load(fileName.c_str());
}

std::string FileVersion::GetFileVersion() const
{
    return m_strings[kFileVersion];
}

bool FileVersion::FindTranslation(std::span<const uint8_t> translations, uint16_t language, uint32_t& translation,
                                  bool matchLowByte)
{
    const size_t count = translations.size() / 4;
    for (size_t i = 0; i < count; ++i) {
        if ((TranslationAt(translations, i) & 0xFFFFu) == language) {
            translation = TranslationAt(translations, i);
            return true;
        }
    }
    if (!matchLowByte)
        return false;
    // This pass runs only after the exact pass has missed on every entry, so an exact match
    // anywhere beats an earlier low-byte match.
    for (size_t i = 0; i < count; ++i) {
        if ((TranslationAt(translations, i) & 0xFFu) == (language & 0xFFu)) {
            translation = TranslationAt(translations, i);
            return true;
        }
    }
    return false;
}

std::string FileVersion::QueryString(const std::string& prefix, const char* key, std::span<const uint8_t> data)
{
    std::span<const uint8_t> value;
    if (!platform::QueryVersionValue(data, prefix + key, value))
        return std::string();
    const std::string_view text(reinterpret_cast<const char*>(value.data()), value.size());
    // The text stops at the first NUL; a value without one is taken whole.
    return std::string(text.substr(0, text.find('\0')));
}

}  // namespace VexLib
