/*
 * Checks the single-byte code page conversions: Decode and Encode for one character, DecodeText
 * and EncodeText for whole strings, CanEncode, and EncodeToField for a bounded, terminated buffer.
 * The 0x80-0x9F block follows its own table, every other byte is the code point of the same
 * number, anything the page lacks becomes a question mark, and a field of size n takes at most n-1
 * bytes plus a terminator.
 */
#include "platform/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace cp1252 = platform::cp1252;

TEST(Cp1252, TheBlockFrom0x80To0x9FDecodesAsTheCodePageHasIt)
{
    // Indexed by byte - 0x80. The five unassigned bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D are
    // expected to decode to themselves and to encode back, so the block maps one to one.
    const char32_t expected[32] = {
        U'€', 0x81, U'‚', U'ƒ', U'„', U'…', U'†', U'‡', U'ˆ', U'‰', U'Š', U'‹', U'Œ', 0x8D, U'Ž', 0x8F,
        0x90, U'‘', U'’', U'“', U'”', U'•', U'–', U'—', U'˜', U'™', U'š', U'›', U'œ', 0x9D, U'ž', U'Ÿ',
    };
    for (int byte = 0x80; byte <= 0x9F; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(cp1252::Decode(static_cast<unsigned char>(byte)), expected[byte - 0x80]);
        // Encode returns a char, so bytes above 0x7F are cast to unsigned char to compare equal to
        // the int byte instead of as negative values.
        EXPECT_EQ(static_cast<unsigned char>(cp1252::Encode(expected[byte - 0x80])), byte);
    }
}

TEST(Cp1252, OutsideThatBlockBytesAreTheirOwnCodePoints)
{
    const struct {
        unsigned char byte;
        char32_t codePoint;
    } cases[] = {
        {0x00, 0x00}, {'A', U'A'}, {0x7F, 0x7F}, {0xA0, 0xA0}, {0xB0, U'°'}, {0xB5, U'µ'}, {0xE9, U'é'}, {0xFF, U'ÿ'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(cp1252::Decode(c.byte), c.codePoint);
        EXPECT_EQ(static_cast<unsigned char>(cp1252::Encode(c.codePoint)), c.byte);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::u32string decoded = cp1252::DecodeText(all);
    // Every byte, NUL and the unassigned ones included, must give exactly one code point, and
    // encoding them back must rebuild the same 256 bytes.
    ASSERT_EQ(decoded.size(), 256u);
    EXPECT_EQ(cp1252::EncodeText(decoded), all);
}

TEST(Cp1252, WhatTheCodePageCannotHoldBecomesAQuestionMark)
{
    // The C1 controls that 0x80-0x9F stand for other characters in, and characters beyond the page.
    const char32_t cases[] = {0x80, 0x82, 0x9F, 0x100, 0x2022 + 1, 0x20AD, 0xFFFD, 0x1F6A2, 0x10FFFF, 0x110000};
    for (const char32_t codePoint : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(codePoint));
        EXPECT_FALSE(cp1252::CanEncode(codePoint));
        EXPECT_EQ(cp1252::Encode(codePoint), '?');
    }
    // The arrow has no byte and becomes '?', while each degree sign becomes 0xB0. The literal is
    // split after each \xB0 so the C and F that follow are not read as more hex digits.
    EXPECT_EQ(cp1252::EncodeText(U"12,5 °C → 54 °F"), "12,5 \xB0" "C ? 54 \xB0" "F");
}

TEST(Cp1252, AFixedFieldNeverOverflowsAndIsAlwaysTerminated)
{
    const struct {
        std::u32string text;
        std::size_t size;
        std::string field;  // what the field holds before its terminator
    } cases[] = {
        {U"", 4, ""},
        {U"ab", 4, "ab"},
        {U"abc", 4, "abc"},
        {U"abcd", 4, "abc"},
        {U"€ 5°", 3, "\x80 "},
        {U"Café ⚓ bay", 8, "Caf\xE9 ? "},
        {U"x", 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        char field[16];
        // Bytes at or past c.size must still be '#' afterwards, which shows any write beyond the
        // field.
        std::fill(std::begin(field), std::end(field), '#');
        EXPECT_EQ(cp1252::EncodeToField(c.text, field, c.size), c.field.size());
        EXPECT_EQ(std::string(field, c.field.size()), c.field);
        EXPECT_EQ(field[c.field.size()], '\0');
        for (std::size_t i = c.size; i < sizeof field; ++i)
            EXPECT_EQ(field[i], '#') << "written past the field at " << i;
    }
    char untouched = '#';
    // With size 0 not even a terminator is written.
    EXPECT_EQ(cp1252::EncodeToField(U"abc", &untouched, 0), 0u);
    EXPECT_EQ(untouched, '#');
}

}  // namespace
