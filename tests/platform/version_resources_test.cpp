/*
 * Checks the platform's version-resource layer on Linux in four areas: mapping locale strings to
 * language identifiers, choosing the user's language from LC_ALL, LC_MESSAGES and LANG, reading
 * the version block kept in a named ELF section, and reading symbolic-link targets. The
 * Environment guard clears the three locale variables around each scenario and restores them
 * afterwards, so one case cannot leak into the next. ElfImage builds a minimal 64-bit
 * little-endian ELF file in memory and lets a case corrupt one field before it is written to the
 * test temp directory. For every such file, FindElfSection, BlockSize and ReadBlock must agree on
 * whether the section exists.
 */
#include "platform/version_block.h"
#include "platform/version_resources.h"

#include <elf.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// A codeset suffix such as .UTF-8 or a modifier such as @euro must not change the result. A known
// language with an unknown territory (de_XX) gives the same identifier as de_DE. A bare language
// (da) is accepted. An unknown language, C, C.UTF-8, POSIX and the empty string all give the same
// identifier as en_US.
TEST(LanguageFromLocale, MapsLocaleNamesToLanguageIdentifiers)
{
    const struct {
        const char* locale;
        uint16_t language;
    } cases[] = {
        {"en_US.UTF-8", 0x0409}, {"en_US", 0x0409},      {"en_GB.UTF-8", 0x0809}, {"en_AU", 0x0C09},
        {"de_DE@euro", 0x0407},  {"de_AT.UTF-8", 0x0C07}, {"de_CH", 0x0807},       {"fr_FR.UTF-8", 0x040C},
        {"fr_CA", 0x0C0C},       {"es_ES.UTF-8", 0x0C0A}, {"it_IT", 0x0410},       {"nl_NL", 0x0413},
        {"nb_NO.UTF-8", 0x0414}, {"nn_NO", 0x0814},       {"sv_SE", 0x041D},       {"pt_BR", 0x0416},
        {"pt_PT", 0x0816},       {"zh_CN.GB2312", 0x0804}, {"zh_TW", 0x0404},      {"ja_JP.UTF-8", 0x0411},
        {"da", 0x0406},          {"de_XX", 0x0407},       {"C", 0x0409},           {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},       {"", 0x0409},            {"xx_YY", 0x0409},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::LanguageFromLocale(c.locale), c.language) << c.locale;
}

// Scoped guard. The constructor saves and unsets all three locale variables before setting the
// given ones, so any variable that is not listed is unset inside the scope. The destructor
// restores each saved value, or unsets the variable if it was absent. Copying is deleted because a
// copy would restore the environment twice.
class Environment {
public:
    explicit Environment(std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* old = std::getenv(name);
            // The optional keeps "unset" apart from "set to an empty string", so the destructor
            // can restore either state exactly.
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values)
            ::setenv(name, value, 1);
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;
    ~Environment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

// The scenarios show the precedence. LC_ALL wins over the other two. An empty LC_ALL counts as
// unset, so LC_MESSAGES decides. LANG alone is used when it is the only one set. With none set,
// the result is the same fallback as for C in the table above.
TEST(UserDefaultLanguage, TakesTheFirstSetOfLcAllLcMessagesAndLang)
{
    {
        const Environment env({{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_GB"}});
        EXPECT_EQ(platform::SystemVersionResources().UserDefaultLanguage(), 0x0407);
    }
    {
        const Environment env({{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "en_GB"}});
        EXPECT_EQ(platform::SystemVersionResources().UserDefaultLanguage(), 0x040C);
    }
    {
        const Environment env({{"LANG", "en_GB.UTF-8"}});
        EXPECT_EQ(platform::SystemVersionResources().UserDefaultLanguage(), 0x0809);
    }
    {
        // An empty list leaves all three variables unset.
        const Environment env({});
        EXPECT_EQ(platform::SystemVersionResources().UserDefaultLanguage(), 0x0409);
    }
}

// Passing a null module to ModuleFileName names the running program, and the name must equal the
// canonical /proc/self/exe path with symlinks resolved. BlockSize must report the whole block, and
// ReadBlock into a buffer of exactly that size must yield a FileVersion string equal to the
// build's project version.
TEST(SystemVersionResources, ReadsTheRunningProgramsOwnBlock)
{
    platform::VersionResources& system = platform::SystemVersionResources();
    std::string self;
    ASSERT_TRUE(system.ModuleFileName(nullptr, self));
    EXPECT_EQ(self, std::filesystem::canonical("/proc/self/exe").string());

    const uint32_t size = system.BlockSize(self);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(system.ReadBlock(self, block));
    std::span<const uint8_t> value;
    ASSERT_TRUE(platform::QueryVersionValue(block, "\\StringFileInfo\\040904E4\\FileVersion", value));
    // The value bytes are compared as a C string, so the stored version must be NUL-terminated
    // inside the block.
    EXPECT_STREQ(reinterpret_cast<const char*>(value.data()), KEELSIGHT_PROJECT_VERSION);

    // ASSERT_GT above guarantees that size - 1 cannot wrap. A buffer that is short by even one
    // byte must make ReadBlock fail.
    std::vector<uint8_t> tooSmall(size - 1);
    EXPECT_FALSE(system.ReadBlock(self, tooSmall));
}

// Any non-null module pointer that is not the running program must fail, and the output string
// must keep its previous contents.
TEST(SystemVersionResources, OnlyTheRunningProgramHasAModuleFileName)
{
    std::string name = "unchanged";
    int somewhere = 0;
    EXPECT_FALSE(platform::SystemVersionResources().ModuleFileName(&somewhere, name));
    EXPECT_EQ(name, "unchanged");
}

TEST(ReadLinkTarget, ReadsTargetsLongerThanAnyFixedBuffer)
{
    const std::string link = ::testing::TempDir() + "keelsight_long_link";
    // The target is 1 + 300 + 1 + 300 + 10 = 612 characters long, and ReadLinkTarget must return
    // all of it.
    const std::string target = "/" + std::string(300, 'd') + "/" + std::string(300, 'e') + "/keelsight";
    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    std::string read;
    EXPECT_TRUE(platform::ReadLinkTarget(link, read));
    EXPECT_EQ(read, target);
    ::unlink(link.c_str());
    // Once the link is gone, reading it must fail.
    EXPECT_FALSE(platform::ReadLinkTarget(link, read));
}

// A small ELF file: header, the named section's bytes, the section names, then the section headers
// (null, names, named section). Tests bend it to make the file malformed.
struct ElfImage {
    Elf64_Ehdr header{};
    std::vector<Elf64_Shdr> sections;
    std::vector<uint8_t> bytes;
    // When this is set, Write cuts the finished file to this many bytes, to produce short or
    // cut-off files.
    std::optional<size_t> truncateTo;

    // Layout: the 64-byte header, then the content at offset 64, then the names table. For 5
    // content bytes, the content occupies 64..68 and the names start at 69. Section header 0 stays
    // all zero as the null entry.
    ElfImage(const char* sectionName, const std::vector<uint8_t>& content)
    {
        std::memcpy(header.e_ident, ELFMAG, SELFMAG);
        header.e_ident[EI_CLASS] = ELFCLASS64;
        header.e_ident[EI_DATA] = ELFDATA2LSB;
        header.e_ident[EI_VERSION] = EV_CURRENT;
        header.e_type = ET_EXEC;
        header.e_machine = EM_X86_64;
        header.e_version = EV_CURRENT;
        header.e_ehsize = sizeof(Elf64_Ehdr);
        header.e_shentsize = sizeof(Elf64_Shdr);

        // The names table is "\0.shstrtab\0<name>\0". Offset 1 is ".shstrtab", and offset 1 + 9 +
        // 1 = 11 is the section name. Offset 2 reads "shstrtab", which the "other section name"
        // case uses.
        std::string names = std::string(1, '\0') + ".shstrtab" + '\0' + sectionName + '\0';
        const uint64_t contentAt = sizeof(Elf64_Ehdr);
        const uint64_t namesAt = contentAt + content.size();
        // The first 64 bytes stay zero here; Write copies the header into them.
        bytes.resize(namesAt + names.size());
        std::copy(content.begin(), content.end(), bytes.begin() + static_cast<std::ptrdiff_t>(contentAt));
        std::copy(names.begin(), names.end(), bytes.begin() + static_cast<std::ptrdiff_t>(namesAt));

        sections.resize(3);
        sections[1].sh_name = 1;
        sections[1].sh_type = SHT_STRTAB;
        sections[1].sh_offset = namesAt;
        sections[1].sh_size = names.size();
        sections[2].sh_name = 11;
        sections[2].sh_type = SHT_PROGBITS;
        sections[2].sh_offset = contentAt;
        sections[2].sh_size = content.size();
        header.e_shnum = 3;
        // Header 1 is the names table, so a bent e_shstrndx of 3 points one past the last header.
        header.e_shstrndx = 1;
    }

    // The header is copied at write time, so fields bent after construction still take effect. The
    // section headers are appended after content and names, so e_shoff is the byte count at that
    // point. Truncation comes last and can therefore cut into the header or the section headers.
    std::string Write(const std::string& name) const
    {
        std::vector<uint8_t> file = bytes;
        Elf64_Ehdr h = header;
        h.e_shoff = file.size();
        std::memcpy(file.data(), &h, sizeof h);
        const auto* raw = reinterpret_cast<const uint8_t*>(sections.data());
        file.insert(file.end(), raw, raw + sections.size() * sizeof(Elf64_Shdr));
        if (truncateTo)
            file.resize(*truncateTo);
        const std::string path = ::testing::TempDir() + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                    static_cast<std::streamsize>(file.size()));
        return path;
    }
};

// The content sits right after the 64-byte header and is 5 bytes long. BlockSize and ReadBlock
// must report that same section for this path.
TEST(FindElfSection, FindsTheNamedSectionOfAWellFormedFile)
{
    const std::vector<uint8_t> content = {1, 2, 3, 4, 5};
    const std::string path = ElfImage(platform::kVersionSectionName, content).Write("keelsight_elf_good");
    const std::optional<platform::FileSection> section = platform::FindElfSection(path, platform::kVersionSectionName);
    ASSERT_TRUE(section);
    EXPECT_EQ(section->offset, sizeof(Elf64_Ehdr));
    EXPECT_EQ(section->size, 5u);
    EXPECT_EQ(platform::SystemVersionResources().BlockSize(path), 5u);
    std::vector<uint8_t> read(5);
    EXPECT_TRUE(platform::SystemVersionResources().ReadBlock(path, read));
    EXPECT_EQ(read, content);
    std::remove(path.c_str());
}

// Each case bends one field of a fresh image. FindElfSection must find nothing, BlockSize must
// return 0 and ReadBlock must fail.
TEST(FindElfSection, MalformedOrForeignFilesHaveNoSection)
{
    const std::vector<uint8_t> content(16, 0xAB);
    struct Case {
        const char* fault;
        void (*bend)(ElfImage&);
    };
    // The last case keeps the header, content and names but only 100 of the 3 × 64 = 192 bytes of
    // section headers. The case with 200 headers claims 200 × 64 bytes that the file does not
    // hold.
    const Case cases[] = {
        {"other section name", [](ElfImage& e) { e.sections[2].sh_name = 2; }},
        {"section beyond the end of the file", [](ElfImage& e) { e.sections[2].sh_offset = 1u << 30; }},
        {"section size beyond the end of the file", [](ElfImage& e) { e.sections[2].sh_size = ~uint64_t{0}; }},
        {"section without bytes in the file", [](ElfImage& e) { e.sections[2].sh_type = SHT_NOBITS; }},
        {"name offset outside the name table", [](ElfImage& e) { e.sections[2].sh_name = 5000; }},
        {"name table index out of range", [](ElfImage& e) { e.header.e_shstrndx = 3; }},
        {"name table beyond the end of the file", [](ElfImage& e) { e.sections[1].sh_offset = 1u << 30; }},
        {"no section headers", [](ElfImage& e) { e.header.e_shnum = 0; }},
        {"more section headers than the file holds", [](ElfImage& e) { e.header.e_shnum = 200; }},
        {"foreign section header size", [](ElfImage& e) { e.header.e_shentsize = 40; }},
        {"32-bit class", [](ElfImage& e) { e.header.e_ident[EI_CLASS] = ELFCLASS32; }},
        {"big-endian data", [](ElfImage& e) { e.header.e_ident[EI_DATA] = ELFDATA2MSB; }},
        {"not an ELF file", [](ElfImage& e) { e.header.e_ident[0] = 'M'; }},
        {"file shorter than a header", [](ElfImage& e) { e.truncateTo = 10; }},
        {"file cut inside the section headers", [](ElfImage& e) { e.truncateTo = e.bytes.size() + 100; }},
    };
    for (const Case& c : cases) {
        ElfImage image(platform::kVersionSectionName, content);
        c.bend(image);
        const std::string path = image.Write("keelsight_elf_bad");
        EXPECT_FALSE(platform::FindElfSection(path, platform::kVersionSectionName)) << c.fault;
        EXPECT_EQ(platform::SystemVersionResources().BlockSize(path), 0u) << c.fault;
        std::vector<uint8_t> buffer(64);
        EXPECT_FALSE(platform::SystemVersionResources().ReadBlock(path, buffer)) << c.fault;
        std::remove(path.c_str());
    }
    // A path that cannot be opened must also yield no section.
    EXPECT_FALSE(platform::FindElfSection("/nonexistent/keelsight", platform::kVersionSectionName));
}

}  // namespace
