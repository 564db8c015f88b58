/*
 * Tests FileVersion against an in-memory resource store. Each test builds a version block with
 * platform::VersionBlockWriter, registers it under a file name in MemoryVersionResources, then
 * calls Load or LoadFromModule and reads strings and fixed fields back. Sample blocks store, under
 * every key, a value naming that key and its translation, so an expected string also proves which
 * translation was picked. Failure tests load a good block and then a bad one on the same object,
 * which shows what a failed load clears and what it keeps. The last two tests use the default
 * constructor and read the running test program and real files on disk.
 */
#include "protocol/file_version.h"
#include "platform/version_block.h"
#include "platform/version_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using VexLib::FileVersion;

// Default code page for Translation; it forms the upper half of every packed translation the
// helpers build.
constexpr uint16_t kWindows1252 = 0x04E4;

// Packs a translation the way the tests compare it: code page in the high 16 bits, language in the
// low 16, so Translation(0x0809) gives 0x04E40809.
uint32_t Translation(uint16_t language, uint16_t codePage = kWindows1252)
{
    return static_cast<uint32_t>(codePage) << 16 | language;
}

// Prints a packed translation in path-segment order, language first and then code page, each as
// four upper-case hex digits; 0x04E40809 becomes "080904E4". The nine bytes hold the eight digits
// and the terminator.
std::string TranslationText(uint32_t translation)
{
    char text[9];
    std::snprintf(text, sizeof text, "%04X%04X", translation & 0xFFFFu, translation >> 16);
    return text;
}

// Every half-word holds a distinct number so the split order can be checked: version words 1,2
// (most significant) and 3,4 (least significant) must come back as 4,3,2,1, and the two date
// halves as one 64-bit 0x0102030405060708.
platform::FixedFileInfo_s SampleFixedInfo()
{
    platform::FixedFileInfo_s fixed;
    fixed.fileVersionMS = 1u << 16 | 2;
    fixed.fileVersionLS = 3u << 16 | 4;
    fixed.productVersionMS = 5u << 16 | 6;
    fixed.productVersionLS = 7u << 16 | 8;
    fixed.fileFlagsMask = 0x3F;
    fixed.fileFlags = 0x2;
    fixed.fileOS = 0x40004;
    fixed.fileType = 1;
    fixed.fileSubtype = 9;
    fixed.fileDateMS = 0x01020304;
    fixed.fileDateLS = 0x05060708;
    return fixed;
}

// A block with the sample fixed part and, under every translation, all twelve keys except those left
// out; each value names its key and translation ("FileVersion@080904E4").
std::vector<uint8_t> SampleBlock(const std::vector<uint32_t>& translations,
                                 std::initializer_list<FileVersion::Key_e> leftOut = {})
{
    platform::VersionBlockWriter writer;
    writer.AddFixedFileInfo(SampleFixedInfo());
    writer.AddTranslations(translations);
    for (uint32_t t : translations) {
        for (unsigned key = 0; key < FileVersion::kKeyCount; ++key) {
            // std::find compares each left-out Key_e with the unsigned index, so a key is skipped
            // by its position in kKeyNames.
            if (std::find(leftOut.begin(), leftOut.end(), key) != leftOut.end())
                continue;
            const std::string name = FileVersion::kKeyNames[key];
            // The packed translation is split back into language (low half) and code page (high
            // half), the order AddString takes them in.
            writer.AddString(static_cast<uint16_t>(t & 0xFFFF), static_cast<uint16_t>(t >> 16), name,
                             name + "@" + TranslationText(t));
        }
    }
    return writer.Bytes();
}

// Checks the state that a fresh object or a failed load must show: all kKeyCount strings empty and
// all four words of both version arrays zero. Flags, type and date are left unchecked, because a
// failed load keeps them.
void ExpectEmpty(const FileVersion& version)
{
    for (unsigned key = 0; key < FileVersion::kKeyCount; ++key)
        EXPECT_EQ(version.GetString(static_cast<FileVersion::Key_e>(key)), "") << FileVersion::kKeyNames[key];
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(version.GetFixedInfo().fileVersion[i], 0) << i;
        EXPECT_EQ(version.GetFixedInfo().productVersion[i], 0) << i;
    }
}

// One row of the choice table: the block's translations in table order, the user language the
// resources report, and the translation whose strings must be read.
struct TranslationCase {
    const char* what;
    std::vector<uint32_t> translations;
    uint16_t userLanguage;
    uint32_t chosen;
};

TEST(FileVersion, ChoosesOneTranslation)
{
    // Taken together, the cases rank the rules. An exact user language wins first, then a language
    // with the same low byte (0x0809 for user 0x0409), then the neutral language 0x0000, then
    // language 9 (0x0409 here), and finally the first table entry. Ties go to the earlier entry,
    // as the last case shows with two code pages for one language.
    const TranslationCase cases[] = {
        {"low byte of the user's language", {Translation(0x0809)}, 0x0409, Translation(0x0809)},
        {"language 9 when nothing matches the user", {Translation(0x0407), Translation(0x0409)}, 0x040C,
         Translation(0x0409)},
        {"first entry when no rule applies", {Translation(0x0407)}, 0x040C, Translation(0x0407)},
        {"exact language before a low-byte match", {Translation(0x0809), Translation(0x0409)}, 0x0409,
         Translation(0x0409)},
        {"low-byte match before the neutral language", {Translation(0x0000), Translation(0x080C)}, 0x040C,
         Translation(0x080C)},
        {"neutral language before language 9", {Translation(0x0407), Translation(0x0409), Translation(0x0000)},
         0x040C, Translation(0x0000)},
        {"first of two exact matches", {Translation(0x0409, 0x04B0), Translation(0x0409)}, 0x0409,
         Translation(0x0409, 0x04B0)},
    };
    for (const TranslationCase& c : cases) {
        // Fresh resources for each case, so no block or language setting carries over from the
        // case before.
        platform::MemoryVersionResources resources;
        resources.SetBlock("keelsight", SampleBlock(c.translations));
        resources.SetLanguage(c.userLanguage);
        FileVersion version(resources);
        ASSERT_TRUE(version.Load("keelsight")) << c.what;
        EXPECT_EQ(version.GetFileVersion(), "FileVersion@" + TranslationText(c.chosen)) << c.what;
        // A second key is checked so that every string, not just the file version, is shown to
        // come from the chosen translation.
        EXPECT_EQ(version.GetString(FileVersion::kSpecialBuild), "SpecialBuild@" + TranslationText(c.chosen))
            << c.what;
    }
}

TEST(FileVersion, LowByteRuleGivesThePrefixOfThatTranslation)
{
    platform::MemoryVersionResources resources;
    platform::VersionBlockWriter writer;
    // The code page is given as decimal 1252, which is 0x04E4. The path must still print it in hex
    // as 04E4, so the string written under 0x0809 is found when the low-byte rule picks that
    // entry.
    const uint32_t only = Translation(0x0809, 1252);
    writer.AddTranslations({&only, 1});
    writer.AddString(0x0809, 1252, "FileVersion", "0.1.0");
    resources.SetBlock("keelsight", writer.Bytes());
    resources.SetLanguage(0x0409);
    FileVersion version(resources);
    ASSERT_TRUE(version.Load("keelsight"));
    EXPECT_EQ(platform::StringFileInfoPath(0x0809, 1252, "FileVersion"), "\\StringFileInfo\\080904E4\\FileVersion");
    EXPECT_EQ(version.GetFileVersion(), "0.1.0");
}

TEST(FileVersion, LoadsTheFixedInformationSplitLeastSignificantFirst)
{
    platform::MemoryVersionResources resources;
    resources.SetBlock("keelsight", SampleBlock({Translation(0x0409)}));
    FileVersion version(resources);
    ASSERT_TRUE(version.Load("keelsight"));
    // fileVersion[0] is the low word of fileVersionLS and fileVersion[3] the high word of
    // fileVersionMS; fileDate puts fileDateMS above fileDateLS.
    const FileVersion::Fixed_s& fixed = version.GetFixedInfo();
    EXPECT_EQ((std::vector<uint16_t>(fixed.fileVersion, fixed.fileVersion + 4)), (std::vector<uint16_t>{4, 3, 2, 1}));
    EXPECT_EQ((std::vector<uint16_t>(fixed.productVersion, fixed.productVersion + 4)),
              (std::vector<uint16_t>{8, 7, 6, 5}));
    EXPECT_EQ(fixed.fileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.fileFlags, 0x2u);
    EXPECT_EQ(fixed.fileOS, 0x40004u);
    EXPECT_EQ(fixed.fileType, 1u);
    EXPECT_EQ(fixed.fileSubtype, 9u);
    EXPECT_EQ(fixed.fileDate, 0x0102030405060708u);
    EXPECT_EQ(version.GetString(FileVersion::kCompanyName), "CompanyName@040904E4");
    EXPECT_EQ(version.GetString(FileVersion::kOriginalFileName), "OriginalFileName@040904E4");
}

TEST(FileVersion, MissingKeyLeavesItsStringEmptyAndTheLoadSucceeds)
{
    platform::MemoryVersionResources resources;
    // One key is left out of the only translation; the load must still succeed, with just that
    // string empty.
    resources.SetBlock("keelsight", SampleBlock({Translation(0x0409)}, {FileVersion::kComments}));
    FileVersion version(resources);
    ASSERT_TRUE(version.Load("keelsight"));
    EXPECT_EQ(version.GetString(FileVersion::kComments), "");
    EXPECT_EQ(version.GetString(FileVersion::kLegalTrademarks), "LegalTrademarks@040904E4");
}

TEST(FileVersion, BlockWithoutFixedPartLoadsWithZeroVersion)
{
    platform::MemoryVersionResources resources;
    platform::VersionBlockWriter writer;
    const uint32_t t = Translation(0x0409);
    // The block has no fixed part at all, which loads, unlike a fixed part of the wrong size in
    // the failure cases; version words and mask stay zero.
    writer.AddTranslations({&t, 1});
    writer.AddString(0x0409, kWindows1252, "FileVersion", "2.0");
    resources.SetBlock("keelsight", writer.Bytes());
    FileVersion version(resources);
    ASSERT_TRUE(version.Load("keelsight"));
    EXPECT_EQ(version.GetFileVersion(), "2.0");
    EXPECT_EQ(version.GetFixedInfo().fileVersion[3], 0);
    EXPECT_EQ(version.GetFixedInfo().fileFlagsMask, 0u);
}

TEST(FileVersion, EmptyBeforeAnyLoad)
{
    platform::MemoryVersionResources resources;
    // Declared const to show the getters work on a const object before any load.
    const FileVersion version(resources);
    EXPECT_EQ(version.GetFileVersion(), "");
    ExpectEmpty(version);
}

struct FailureCase {
    const char* fault;
    std::vector<uint8_t> block;  // empty: the file has no block
    // Makes the resources fail the read even though a block is registered under "bad".
    bool readFails;
};

std::vector<uint8_t> BlockWithFixedPartOf(size_t length)
{
    platform::VersionBlockWriter writer;
    // A raw root value of filler bytes stands where the fixed part goes, so only its length
    // decides the case. The valid translation and string show that the failure comes from the
    // fixed part alone.
    writer.Add("\\", std::vector<uint8_t>(length, 0x11));
    const uint32_t t = Translation(0x0409);
    writer.AddTranslations({&t, 1});
    writer.AddString(0x0409, kWindows1252, "FileVersion", "9.9");
    return writer.Bytes();
}

std::vector<uint8_t> BlockWithTranslationBytes(std::vector<uint8_t> translations, bool withTable)
{
    platform::VersionBlockWriter writer;
    writer.AddFixedFileInfo(SampleFixedInfo());
    // The fixed part and string are good; only the translation table varies. It is either left out
    // or written with the given raw bytes, and two bytes are half of one four-byte entry.
    if (withTable)
        writer.Add("\\VarFileInfo\\Translation", translations);
    writer.AddString(0x0409, kWindows1252, "FileVersion", "9.9");
    return writer.Bytes();
}

// Each case follows a good load, so it also shows that a failed load leaves nothing of the earlier one.
TEST(FileVersion, FailedLoadReturnsFalseAndLeavesStringsAndVersionEmpty)
{
    // Together the cases show that the fixed part must be exactly 52 bytes and that the
    // translation table must hold at least one whole four-byte entry.
    const FailureCase cases[] = {
        {"file without a version block", {}, false},
        {"block that cannot be read", SampleBlock({Translation(0x0409)}), true},
        {"fixed part shorter than 52 bytes", BlockWithFixedPartOf(51), false},
        {"fixed part longer than 52 bytes", BlockWithFixedPartOf(56), false},
        {"empty fixed part", BlockWithFixedPartOf(0), false},
        {"no translation table", BlockWithTranslationBytes({}, false), false},
        {"empty translation table", BlockWithTranslationBytes({}, true), false},
        {"translation table shorter than one entry", BlockWithTranslationBytes({0x09, 0x04}, true), false},
        {"bytes that are no version block", {'n', 'o', 't', ' ', 'a', ' ', 'b', 'l', 'o', 'c', 'k', '!'}, false},
    };
    for (const FailureCase& c : cases) {
        platform::MemoryVersionResources resources;
        resources.SetBlock("good", SampleBlock({Translation(0x0409)}));
        // "bad" is registered only when the case has bytes, so the first case finds no block at
        // all under that name.
        if (!c.block.empty())
            resources.SetBlock("bad", c.block);
        FileVersion version(resources);
        ASSERT_TRUE(version.Load("good")) << c.fault;
        // Read failure is switched on only after the good load, so that load is unaffected.
        resources.SetReadFails(c.readFails);
        EXPECT_FALSE(version.Load("bad")) << c.fault;
        ExpectEmpty(version);
    }
}

TEST(FileVersion, FailedLoadKeepsFlagsTypeAndDateOfTheEarlierLoad)
{
    platform::MemoryVersionResources resources;
    resources.SetBlock("good", SampleBlock({Translation(0x0409)}));
    FileVersion version(resources);
    ASSERT_TRUE(version.Load("good"));
    // After the failed load the version words are zero, but flags mask, type and date still hold
    // the sample values from the good load; ExpectEmpty never checks those fields.
    EXPECT_FALSE(version.Load("missing"));
    EXPECT_EQ(version.GetFixedInfo().fileFlagsMask, 0x3Fu);
    EXPECT_EQ(version.GetFixedInfo().fileType, 1u);
    EXPECT_EQ(version.GetFixedInfo().fileDate, 0x0102030405060708u);
    EXPECT_EQ(version.GetFixedInfo().fileVersion[0], 0);
}

TEST(FileVersion, ValueWithoutTerminatorEndsAtTheValue)
{
    platform::MemoryVersionResources resources;
    platform::VersionBlockWriter writer;
    const uint32_t t = Translation(0x0409);
    writer.AddTranslations({&t, 1});
    // A value with no terminator ends with its bytes. One with embedded zeros ends at the first
    // zero, so "a\0b\0" reads as "a".
    writer.Add("\\StringFileInfo\\040904E4\\FileVersion", std::vector<uint8_t>{'1', '.', '2'});
    writer.Add("\\StringFileInfo\\040904E4\\Comments", std::vector<uint8_t>{'a', 0, 'b', 0});
    resources.SetBlock("keelsight", writer.Bytes());
    FileVersion version(resources);
    ASSERT_TRUE(version.Load("keelsight"));
    EXPECT_EQ(version.GetFileVersion(), "1.2");
    EXPECT_EQ(version.GetString(FileVersion::kComments), "a");
}

TEST(FileVersion, FindTranslationWalksWholeEntriesOnly)
{
    // Two entries and two stray bytes that must not be read as a third.
    const std::vector<uint8_t> table = {0x07, 0x04, 0xE4, 0x04, 0x09, 0x08, 0xB0, 0x04, 0x09, 0x04};
    uint32_t found = 0;
    // Entries are four little-endian bytes, language then code page, and they are returned packed
    // as code page << 16 | language. No whole entry holds 0x0409 exactly, because its bytes are
    // the stray pair. With the low-byte flag set, 0x0809 in the second entry matches instead,
    // giving 0x04B00809.
    EXPECT_FALSE(FileVersion::FindTranslation(table, 0x0409, found, false));
    EXPECT_TRUE(FileVersion::FindTranslation(table, 0x0409, found, true));
    EXPECT_EQ(found, 0x04B00809u);
    EXPECT_TRUE(FileVersion::FindTranslation(table, 0x0407, found, false));
    EXPECT_EQ(found, 0x04E40407u);
    EXPECT_FALSE(FileVersion::FindTranslation({}, 0x0409, found, true));
}

TEST(FileVersion, LoadFromModuleUsesTheModuleFileName)
{
    platform::MemoryVersionResources resources;
    // The module file name is over 400 characters long and must still be found whole. Until
    // SetModuleFileName is called, LoadFromModule gets no name and fails.
    const std::string longName = "/opt/" + std::string(400, 'k') + "/keelsight";
    resources.SetBlock(longName, SampleBlock({Translation(0x0409)}));
    FileVersion version(resources);
    EXPECT_FALSE(version.LoadFromModule(nullptr));  // no file name to be had
    resources.SetModuleFileName(longName);
    ASSERT_TRUE(version.LoadFromModule(nullptr));
    EXPECT_EQ(version.GetFileVersion(), "FileVersion@040904E4");
}

TEST(FileVersion, AboutTextVersionComesFromTheRunningProgramsOwnBlock)
{
    // The default constructor reads real resources, here the test program's own block.
    // KEELSIGHT_PROJECT_VERSION must be a string literal for the concatenation below, and its
    // major, minor and patch numbers sit in fileVersion[3], [2] and [1].
    FileVersion version;
    ASSERT_TRUE(version.LoadFromModule(nullptr));
    EXPECT_EQ("Version " + version.GetFileVersion(), "Version " KEELSIGHT_PROJECT_VERSION);

    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(KEELSIGHT_PROJECT_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    const FileVersion::Fixed_s& fixed = version.GetFixedInfo();
    EXPECT_EQ(fixed.fileVersion[3], major);
    EXPECT_EQ(fixed.fileVersion[2], minor);
    EXPECT_EQ(fixed.fileVersion[1], patch);
    EXPECT_EQ(version.GetString(FileVersion::kProductVersion), KEELSIGHT_PROJECT_VERSION);
    EXPECT_EQ(version.GetString(FileVersion::kCompanyName), "Zelvane");
}

TEST(FileVersion, FileWithoutVersionBlockFailsToLoad)
{
    // Real files are used here: a text file without a version block and a path that does not exist
    // both fail and leave the object empty. The temporary file is removed at the end.
    const std::string path = ::testing::TempDir() + "keelsight_no_version_block.txt";
    std::ofstream(path) << "not a program\n";
    FileVersion version;
    EXPECT_FALSE(version.Load(path.c_str()));
    EXPECT_FALSE(version.Load("/nonexistent/keelsight"));
    ExpectEmpty(version);
    std::remove(path.c_str());
}

}  // namespace
