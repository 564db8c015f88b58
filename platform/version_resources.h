// What the version-block reader asks of the system: the size and bytes of a file's version block,
// the user's default language and a module's file name. The system backend reads the block from an
// ELF section (kVersionSectionName) of the file; MemoryVersionResources serves tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Null names the running program, the only module that has a file name here.
using ModuleHandle = const void*;

inline constexpr char kVersionSectionName[] = ".keelsight_version";

class VersionResources {
public:
    virtual ~VersionResources() = default;
    // Bytes in the file's version block; 0 when the file cannot be read or has no block.
    virtual uint32_t BlockSize(const std::string& fileName) = 0;
    // Reads the whole block into the buffer; false when it cannot, or when the buffer is too small.
    virtual bool ReadBlock(const std::string& fileName, std::span<uint8_t> buffer) = 0;
    // A Windows-style language identifier: primary language in the low 10 bits, sublanguage above.
    virtual uint16_t UserDefaultLanguage() = 0;
    // False when the module's file name cannot be obtained.
    virtual bool ModuleFileName(ModuleHandle module, std::string& fileName) = 0;
};

// The process's own backend.
VersionResources& SystemVersionResources();

// The whole target of a symbolic link, however long; false when it cannot be read.
bool ReadLinkTarget(const std::string& link, std::string& target);

// The language of a locale name such as "de_DE.UTF-8" or "en_GB@euro": 0x0407, 0x0809. A known
// language in an unknown territory takes the language's default sublanguage (1); "C", "POSIX", an
// empty name and unknown languages give 0x0409, the language of the program's own block.
uint16_t LanguageFromLocale(const std::string& locale);

// The locale that decides the messages' language: the first set of LC_ALL, LC_MESSAGES and LANG.
std::string MessagesLocaleFromEnvironment();

// Offset and size of a named section of an ELF file, read from the file; nothing when the file is
// not a 64-bit little-endian ELF file, has no such section, or the section lies outside the file.
struct FileSection {
    uint64_t offset;
    uint64_t size;
};
std::optional<FileSection> FindElfSection(const std::string& fileName, const char* sectionName);

// A deterministic backend: blocks by file name, a fixed language and module name.
class MemoryVersionResources : public VersionResources {
public:
    void SetBlock(const std::string& fileName, std::vector<uint8_t> block);
    void SetLanguage(uint16_t language) { m_language = language; }
    void SetModuleFileName(std::optional<std::string> fileName) { m_moduleFileName = std::move(fileName); }
    // The next reads fail although BlockSize still answers.
    void SetReadFails(bool fails) { m_readFails = fails; }

    uint32_t BlockSize(const std::string& fileName) override;
    bool ReadBlock(const std::string& fileName, std::span<uint8_t> buffer) override;
    uint16_t UserDefaultLanguage() override { return m_language; }
    bool ModuleFileName(ModuleHandle module, std::string& fileName) override;

private:
    std::map<std::string, std::vector<uint8_t>> m_blocks;
    uint16_t m_language = 0x0409;
    std::optional<std::string> m_moduleFileName;
    bool m_readFails = false;
};

}  // namespace platform
