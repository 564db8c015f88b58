// VexLib::FileVersion: the twelve standard strings of one translation and the fixed version
// information of a file's version block. The program loads its own block once; the rest of the system
// reads only the "FileVersion" string (the About box, and the session, which is restored only when its
// stored version equals it).
#pragma once

#include "platform/version_resources.h"

#include <cstdint>
#include <span>
#include <string>

namespace VexLib {

class FileVersion {
public:
    // The twelve keys, in member order.
    enum Key_e : unsigned {
        kCompanyName,
        kFileDescription,
        kFileVersion,
        kInternalName,
        kLegalCopyright,
        kOriginalFileName,
        kProductName,
        kProductVersion,
        kComments,
        kLegalTrademarks,
        kPrivateBuild,
        kSpecialBuild,
        kKeyCount
    };
    static const char* const kKeyNames[kKeyCount];

    struct Fixed_s {
        uint32_t fileFlagsMask = 0;
        uint32_t fileFlags = 0;
        uint32_t fileOS = 0;
        uint32_t fileType = 0;
        uint32_t fileSubtype = 0;
        // Least significant part first: 1.2.3.4 is stored as {4, 3, 2, 1}.
        uint16_t fileVersion[4] = {};
        uint16_t productVersion[4] = {};
        uint64_t fileDate = 0;  // most significant date word in the upper 32 bits
    };

    FileVersion();  // reads through the system's own backend
    explicit FileVersion(platform::VersionResources& resources);
    virtual ~FileVersion() = default;

    // Empties the strings and zeroes the version parts; flags, OS, type, subtype and date are kept.
    virtual void Reset();

    // False, with everything reset, when the file has no block, the block cannot be read, its fixed part
    // is not 52 bytes long, or it lists no translation. A key missing under the chosen translation
    // leaves its string empty and does not fail the load.
    bool Load(const char* fileName);
    // The module's file name, then Load of it; false also when there is no file name.
    bool LoadFromModule(platform::ModuleHandle module);

    std::string GetFileVersion() const;
    const std::string& GetString(Key_e key) const { return m_strings[key]; }
    const Fixed_s& GetFixedInfo() const { return m_fixed; }

    // The first 32-bit entry whose low 16 bits equal the language; failing that, when matchLowByte is
    // set, the first whose low 8 bits equal the language's low 8 bits.
    static bool FindTranslation(std::span<const uint8_t> translations, uint16_t language, uint32_t& translation,
                                bool matchLowByte);
    // The zero-terminated text stored under prefix + key, or the empty string.
    static std::string QueryString(const std::string& prefix, const char* key, std::span<const uint8_t> data);

private:
    std::string m_strings[kKeyCount];
    Fixed_s m_fixed;
    platform::VersionResources* m_resources;
};

}  // namespace VexLib
