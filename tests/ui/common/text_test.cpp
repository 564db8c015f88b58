/*
 * Tests conversion between CP1252 byte strings and QString. FromCp1252 and ToCp1252 are checked as
 * a round trip. ToCp1252 writes one '?' for each character the code page lacks, and ToCp1252Exact
 * returns nullopt instead. ToCp1252Field writes into a fixed char buffer, cutting only at whole
 * characters and ending with a NUL.
 */
#include "ui/common/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

namespace {

TEST(WidgetText, Cp1252BytesBecomeTheCharactersTheyStandFor)
{
    const struct {
        std::string bytes;
        QString text;
    } cases[] = {
        {"Heading 271.3 \xB0", QStringLiteral("Heading 271.3 °")},
        {"\x80 12", QStringLiteral("€ 12")},
        {"\x93quoted\x94 \x96 \x85", QStringLiteral("“quoted” – …")},
        {std::string("a\0b", 3), QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")},
        {"\x81\x8D\x8F\x90\x9D", QString(QChar(0x81)) + QChar(0x8D) + QChar(0x8F) + QChar(0x90) + QChar(0x9D)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(ui::FromCp1252(c.bytes), c.text);
        EXPECT_EQ(ui::ToCp1252(c.text), c.bytes);
    }
}

TEST(WidgetText, CharactersOutsideTheCodePageBecomeOneQuestionMarkEach)
{
    // U+1F6A2 is a surrogate pair in a QString: one character, so one '?'.
    EXPECT_EQ(ui::ToCp1252(QStringLiteral("Ship 🚢 at 5 ₤")), "Ship ? at 5 ?");
    // A lone surrogate also counts as one character and gives one '?'.
    EXPECT_EQ(ui::ToCp1252(QString(QChar(0xD800)) + QStringLiteral("x")), "?x");
}

TEST(WidgetText, AnExactConversionRefusesATextWithACharacterOutsideTheCodePage)
{
    EXPECT_EQ(ui::ToCp1252Exact(QStringLiteral("Tank 2 \u00B0 \u20AC")), std::optional<std::string>("Tank 2 \xB0 \x80"));
    EXPECT_EQ(ui::ToCp1252Exact(QString()), std::optional<std::string>(""));
    EXPECT_EQ(ui::ToCp1252Exact(QStringLiteral("Helm \u0141")), std::nullopt);
    EXPECT_EQ(ui::ToCp1252Exact(QStringLiteral("Ship \U0001F6A2")), std::nullopt);
    EXPECT_EQ(ui::ToCp1252Exact(QString(QChar(0xD800)) + QStringLiteral("x")), std::nullopt) << "a lone surrogate";
}

TEST(WidgetText, AFixedFieldIsCutAtWholeCharacters)
{
    const struct {
        QString text;
        std::size_t size;
        std::string field;
    } cases[] = {
        {QStringLiteral("ab🚢c"), 3, "ab"},
        {QStringLiteral("ab🚢c"), 4, "ab?"},
        {QStringLiteral("ab🚢c"), 5, "ab?c"},
        {QStringLiteral("Tank 2 °"), 9, "Tank 2 \xB0"},
        {QStringLiteral("Tank 2 °"), 8, "Tank 2 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        char field[16];
        std::fill(std::begin(field), std::end(field), '#');
        // The size includes the terminating NUL, and the return value is the number of characters
        // written without it. Size 3 holds "ab"; size 4 holds "ab?", since the surrogate pair
        // becomes one '?'; size 8 cannot fit the degree sign after "Tank 2 ".
        EXPECT_EQ(ui::ToCp1252Field(c.text, field, c.size), c.field.size());
        EXPECT_EQ(std::string(field), c.field);
        // Every byte past the given size is still '#', so nothing is written beyond it.
        EXPECT_EQ(std::count(std::begin(field), std::end(field), '#'), static_cast<long>(sizeof field - c.size));
    }
    char name[4];
    // Without a size, the array's own size is used: four bytes hold three characters and the NUL.
    EXPECT_EQ(ui::ToCp1252Field(QStringLiteral("Engine"), name), 3u);
    EXPECT_STREQ(name, "Eng");
}

}  // namespace
