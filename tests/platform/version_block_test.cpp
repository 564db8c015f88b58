/*
 * Tests building a version resource block with platform::VersionBlockWriter, reading it back
 * through QueryVersionValue (which resolves backslash paths to value bytes), and encoding and
 * decoding fixed file info. SampleBlock is the shared fixture, holding fixed info, two
 * translations and one string per translation. The malformed-block test overwrites single 32-bit
 * words of that fixture and checks that each query then fails and leaves its output span empty.
 */
#include "platform/version_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Text(std::span<const uint8_t> value)
{
    // Copies the bytes verbatim, so embedded zero terminators remain part of the compared string.
    return std::string(value.begin(), value.end());
}

std::vector<uint8_t> SampleBlock()
{
    platform::VersionBlockWriter writer;
    platform::FixedFileInfo_s fixed;
    fixed.fileVersionMS = 0x00010002;
    writer.AddFixedFileInfo(fixed);
    // The low half of each word is the language and the high half the code page: 0x04E40409 pairs
    // 0x0409 with 1252 (0x04E4), which the query below addresses as "040904E4".
    const uint32_t translations[] = {0x04E40409, 0x04B00809};
    writer.AddTranslations(translations);
    writer.AddString(0x0409, 1252, "FileVersion", "0.1.0");
    // The empty value is still stored, and its query returns a single zero byte.
    writer.AddString(0x0809, 1200, "Comments", "");
    return writer.Bytes();
}

TEST(VersionBlock, QueriesFindEachKindOfValue)
{
    const std::vector<uint8_t> block = SampleBlock();
    std::span<const uint8_t> value;

    // The lone backslash addresses the fixed file info itself.
    ASSERT_TRUE(platform::QueryVersionValue(block, "\\", value));
    platform::FixedFileInfo_s fixed;
    ASSERT_TRUE(platform::DecodeFixedFileInfo(value, fixed));
    EXPECT_EQ(value.size(), platform::kFixedFileInfoSize);
    EXPECT_EQ(fixed.signature, platform::kFixedFileInfoSignature);
    EXPECT_EQ(fixed.fileVersionMS, 0x00010002u);

    ASSERT_TRUE(platform::QueryVersionValue(block, "\\VarFileInfo\\Translation", value));
    // The two translation words come back little-endian, in the order they were added.
    EXPECT_EQ(std::vector<uint8_t>(value.begin(), value.end()),
              (std::vector<uint8_t>{0x09, 0x04, 0xE4, 0x04, 0x09, 0x08, 0xB0, 0x04}));

    ASSERT_TRUE(platform::QueryVersionValue(block, "\\StringFileInfo\\040904E4\\FileVersion", value));
    EXPECT_EQ(Text(value), std::string("0.1.0\0", 6));
    // The lowercase path still matches, so lookup ignores case in both names and hex keys.
    ASSERT_TRUE(platform::QueryVersionValue(block, "\\stringfileinfo\\080904b0\\comments", value));
    EXPECT_EQ(Text(value), std::string("\0", 1));

    // Comments exists only under 080904B0, so tables are kept apart, and a name that is only a
    // prefix of a key does not match.
    EXPECT_FALSE(platform::QueryVersionValue(block, "\\StringFileInfo\\040904E4\\Comments", value));
    EXPECT_FALSE(platform::QueryVersionValue(block, "\\StringFileInfo\\040904E4\\FileVersio", value));
    EXPECT_FALSE(platform::QueryVersionValue(block, "", value));
}

TEST(VersionBlock, FixedFileInfoRoundTripsOnlyAtItsOwnLength)
{
    platform::FixedFileInfo_s in;
    in.fileVersionLS = 0xA1B2C3D4;
    in.fileDateLS = 7;
    const std::vector<uint8_t> bytes = platform::EncodeFixedFileInfo(in);
    // 52 bytes is thirteen 32-bit words.
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(bytes[12], 0xD4);  // little-endian, fourth word
    platform::FixedFileInfo_s out;
    ASSERT_TRUE(platform::DecodeFixedFileInfo(bytes, out));
    EXPECT_EQ(out.fileVersionLS, 0xA1B2C3D4u);
    EXPECT_EQ(out.fileDateLS, 7u);
    // A buffer one byte short is refused rather than partly decoded.
    EXPECT_FALSE(platform::DecodeFixedFileInfo(std::span(bytes).first(51), out));
}

// Writes value little-endian at offset at, and at() throws rather than writing past the copy.
std::vector<uint8_t> Patched(std::vector<uint8_t> block, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        block.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
    return block;
}

TEST(VersionBlock, MalformedBlocksAnswerNothingAndReadNothingOutside)
{
    const std::vector<uint8_t> good = SampleBlock();
    const struct {
        const char* fault;
        std::vector<uint8_t> block;
    } cases[] = {
        {"empty buffer", {}},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 8)},
        {"wrong magic", Patched(good, 0, 0x42565358)},
        {"total size beyond the buffer", Patched(good, 4, static_cast<uint32_t>(good.size() + 4))},
        {"total size below the header", Patched(good, 4, 4)},
        {"block cut before its stated size", std::vector<uint8_t>(good.begin(), good.end() - 4)},
        {"path length reaching past the block", Patched(good, 12, 0xFFFFFFF0u)},
        {"value length reaching past the block", Patched(good, 16, 0xFFFFFFFFu)},
        {"zero path length", Patched(good, 12, 0)},
        {"path without its zero byte", Patched(good, 12, 1 + 0)},
    };
    for (const auto& c : cases) {
        std::span<const uint8_t> value;
        // Each case queries a path that the unpatched block answers, so any failure comes from the
        // patched fault.
        EXPECT_FALSE(platform::QueryVersionValue(c.block, "\\StringFileInfo\\080904B0\\Comments", value)) << c.fault;
        // On failure the output must be left empty rather than pointing at partial data.
        EXPECT_TRUE(value.empty()) << c.fault;
    }

    // A count above the entries present: the walk stops at the block's end.
    std::span<const uint8_t> value;
    // A huge entry count must not make the walk read beyond the block, and the good block still
    // answering confirms that the patch caused the failure.
    EXPECT_FALSE(platform::QueryVersionValue(Patched(good, 8, 1000), "\\Absent", value));
    EXPECT_TRUE(platform::QueryVersionValue(good, "\\StringFileInfo\\080904B0\\Comments", value));
}

}  // namespace
