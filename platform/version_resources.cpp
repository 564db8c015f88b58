/*
 * Implements the Linux backend for version resources and the in-memory test backend. SystemBackend
 * locates a named ELF section and reads it with pread through a small owning descriptor wrapper.
 * It takes the user language from the locale environment by table lookup, and the program's path
 * from /proc/self/exe. BlockSize and ReadBlock each locate the section anew.
 * MemoryVersionResources answers from a map keyed by file name, with switches for the language,
 * the module name and failing reads.
 */
#include "platform/version_resources.h"

#include "platform/version_block.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace platform {

namespace {

// One row per language code; several codes can share a primary number, as nb, no and nn do.
struct LanguageRow {
    const char* language;  // ISO 639 code of the locale name
    uint16_t primary;
};

// Full locale names whose identifier is given outright instead of being built from the language.
struct TerritoryRow {
    const char* locale;  // language_TERRITORY
    uint16_t id;
};

constexpr LanguageRow kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07},
    {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E},
    {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14},
    {"nn", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18}, {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B},
    {"sv", 0x1D}, {"tr", 0x1F}, {"uk", 0x22}, {"sl", 0x24}, {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27},
};

// Territories whose identifier is not the language's default sublanguage (1).
constexpr TerritoryRow kTerritories[] = {
    {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"de_CH", 0x0807},
    {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"en_NZ", 0x1409}, {"en_IE", 0x1809}, {"en_ZA", 0x1C09}, {"es_ES", 0x0C0A}, {"es_MX", 0x080A},
    {"es_AR", 0x2C0A}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C},
    {"it_CH", 0x0810}, {"nl_BE", 0x0813}, {"nn_NO", 0x0814}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"sv_FI", 0x081D},
};

// The fallback when a locale matches no row.
constexpr uint16_t kEnglishUnitedStates = 0x0409;

class FileDescriptor {
public:
    // A failed open leaves m_fd negative, which IsOpen reports and the destructor skips.
    explicit FileDescriptor(const std::string& fileName) : m_fd(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool IsOpen() const { return m_fd >= 0; }
    // Returns 0 when fstat fails or the size is not positive, so the range check in FindElfSection
    // rejects any section with a nonzero offset or size.
    uint64_t Size() const
    {
        struct stat status;
        return ::fstat(m_fd, &status) == 0 && status.st_size > 0 ? static_cast<uint64_t>(status.st_size) : 0;
    }
    // True only when all of the bytes were read.
    bool ReadAt(uint64_t offset, void* buffer, size_t size) const
    {
        auto* out = static_cast<uint8_t*>(buffer);
        // pread may return fewer bytes than asked, so the loop continues from the advanced offset.
        // End of file or an error returns false instead of leaving the tail of the buffer
        // unfilled.
        while (size > 0) {
            const ssize_t n = ::pread(m_fd, out, size, static_cast<off_t>(offset));
            if (n <= 0)
                return false;
            out += n;
            offset += static_cast<uint64_t>(n);
            size -= static_cast<size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

// Above these the file is taken for corrupt rather than read.
constexpr uint64_t kMaxSectionHeaders = 0xFF00;
// A cap of 1 MiB on the section-name table, which FindElfSection allocates in full.
constexpr uint64_t kMaxSectionNamesSize = 1u << 20;

class SystemBackend final : public VersionResources {
public:
    uint32_t BlockSize(const std::string& fileName) override
    {
        // Capping at kMaxVersionBlockSize also keeps the narrowing cast below exact.
        const std::optional<FileSection> section = FindElfSection(fileName, kVersionSectionName);
        if (!section || section->size > kMaxVersionBlockSize)
            return 0;
        return static_cast<uint32_t>(section->size);
    }

    bool ReadBlock(const std::string& fileName, std::span<uint8_t> buffer) override
    {
        const std::optional<FileSection> section = FindElfSection(fileName, kVersionSectionName);
        // Because the section is located again, a block that grew since BlockSize is refused
        // instead of overrunning the buffer.
        if (!section || section->size > kMaxVersionBlockSize || section->size > buffer.size())
            return false;
        const FileDescriptor file(fileName);
        return file.IsOpen() && file.ReadAt(section->offset, buffer.data(), section->size);
    }

    uint16_t UserDefaultLanguage() override { return LanguageFromLocale(MessagesLocaleFromEnvironment()); }

    bool ModuleFileName(ModuleHandle module, std::string& fileName) override
    {
        // Only null, the running program, has a name; the link gives the executable's path.
        return module == nullptr && ReadLinkTarget("/proc/self/exe", fileName);
    }
};

}  // namespace

VersionResources& SystemVersionResources()
{
    // One backend for the whole process, built on first call.
    static SystemBackend backend;
    return backend;
}

bool ReadLinkTarget(const std::string& link, std::string& target)
{
    // readlink neither terminates nor reports truncation; a result that fills the buffer may be
    // cut short. The buffer therefore doubles (256, 512, and so on) until the returned length is
    // shorter than the buffer.
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) < path.size()) {
            path.resize(static_cast<size_t>(n));
            target = std::move(path);
            return true;
        }
        path.resize(path.size() * 2);
    }
}

uint16_t LanguageFromLocale(const std::string& locale)
{
    // Drops the codeset and modifier, so "en_GB.UTF-8@euro" becomes "en_GB". When neither mark is
    // present, npos keeps the whole name.
    const std::string_view name = std::string_view(locale).substr(0, locale.find_first_of(".@"));
    // Full names are tried first, so "de_CH" yields 0x0807 before the bare language "de" could
    // match.
    for (const TerritoryRow& row : kTerritories) {
        if (name == row.locale)
            return row.id;
    }
    const std::string_view language = name.substr(0, name.find('_'));
    for (const LanguageRow& row : kLanguages) {
        if (language == row.language)
            return static_cast<uint16_t>(1u << 10 | row.primary);
    }
    // "C", "POSIX" and an empty name match no row and land here.
    return kEnglishUnitedStates;
}

std::string MessagesLocaleFromEnvironment()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, so LANG still decides when LC_ALL is set to "".
        if (value != nullptr && *value != '\0')
            return value;
    }
    return std::string();
}

std::optional<FileSection> FindElfSection(const std::string& fileName, const char* sectionName)
{
    const FileDescriptor file(fileName);
    if (!file.IsOpen())
        return std::nullopt;
    Elf64_Ehdr header;
    if (!file.ReadAt(0, &header, sizeof header))
        return std::nullopt;
    // Anything but 64-bit little-endian ELF is refused. The header count and the names index are
    // bounded before anything is allocated or indexed.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shnum == 0 || header.e_shnum > kMaxSectionHeaders || header.e_shstrndx >= header.e_shnum)
        return std::nullopt;

    // At most kMaxSectionHeaders entries, because of the check above.
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!file.ReadAt(header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return std::nullopt;
    const Elf64_Shdr& namesSection = sections[header.e_shstrndx];
    if (namesSection.sh_type == SHT_NOBITS || namesSection.sh_size > kMaxSectionNamesSize)
        return std::nullopt;
    // One extra zero byte, so strcmp on the last name stops inside the vector even if the table
    // lacks a terminator.
    std::vector<char> names(namesSection.sh_size + 1, '\0');
    if (!file.ReadAt(namesSection.sh_offset, names.data(), namesSection.sh_size))
        return std::nullopt;

    for (const Elf64_Shdr& section : sections) {
        // Name offsets outside the table are skipped, and the first section with the name decides.
        if (section.sh_name >= namesSection.sh_size || std::strcmp(&names[section.sh_name], sectionName) != 0)
            continue;
        // The size is compared with the bytes left after the offset, not with offset plus size, so
        // the check cannot wrap.
        if (section.sh_type == SHT_NOBITS || section.sh_offset > file.Size() ||
            section.sh_size > file.Size() - section.sh_offset)
            return std::nullopt;
        return FileSection{section.sh_offset, section.sh_size};
    }
    return std::nullopt;
}

void MemoryVersionResources::SetBlock(const std::string& fileName, std::vector<uint8_t> block)
{
    m_blocks[fileName] = std::move(block);
}

uint32_t MemoryVersionResources::BlockSize(const std::string& fileName)
{
    const auto it = m_blocks.find(fileName);
    return it == m_blocks.end() ? 0 : static_cast<uint32_t>(it->second.size());
}

bool MemoryVersionResources::ReadBlock(const std::string& fileName, std::span<uint8_t> buffer)
{
    const auto it = m_blocks.find(fileName);
    // m_readFails affects only reads; BlockSize still reports the stored size.
    if (m_readFails || it == m_blocks.end() || it->second.size() > buffer.size())
        return false;
    // Fills only the front of the buffer; any bytes past the block stay as they were.
    std::copy(it->second.begin(), it->second.end(), buffer.begin());
    return true;
}

bool MemoryVersionResources::ModuleFileName(ModuleHandle module, std::string& fileName)
{
    if (module != nullptr || !m_moduleFileName)
        return false;
    fileName = *m_moduleFileName;
    return true;
}

}  // namespace platform
