#include "protocol/n2k_compose.h"

#include "protocol/field_value.h"
#include "protocol/n2k_field_place.h"
#include "protocol/n2k_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

uint64_t Bits(const std::vector<uint8_t>& data, unsigned offset, unsigned count)
{
    FieldValue value;
    ExtractBits(value, count, data.data(), data.size(), offset, false);
    return static_cast<uint64_t>(value.value);
}

TEST(Composer, FieldsLandAtTheirOffsetsInTheirResolution)
{
    N2KComposer c(127250);
    c.SetRaw(0, 17).Set(1, 1.2217).Set(2, -0.0087).SetRaw(4, 1);
    const auto& d = c.Data();
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(d[0], 17);
    EXPECT_EQ(Bits(d, 8, 16), 12217u);
    EXPECT_EQ(Bits(d, 24, 16), static_cast<uint16_t>(-87));
    EXPECT_EQ(Bits(d, 40, 16), 0xFFFFu);  // not set: not available
    EXPECT_EQ(Bits(d, 56, 2), 1u);
    EXPECT_EQ(Bits(d, 58, 6), 0x3Fu);    // reserved bits stay ones
    EXPECT_TRUE(c.Ok());
}

TEST(Composer, ValuesOutsideTheRangeStayClearOfTheSpecialValues)
{
    N2KComposer c(128267);
    c.Set(2, 100.0).Set(1, -5.0);
    EXPECT_EQ(Bits(c.Data(), 40, 16), 0x7FFCu);  // largest valid signed 16-bit value
    EXPECT_EQ(Bits(c.Data(), 8, 32), 0u);
}

TEST(Composer, MultiplierAndDivisorResolutions)
{
    N2KComposer c(127488);
    c.Set(1, 2250.0);  // 0.25 rpm
    EXPECT_EQ(Bits(c.Data(), 8, 16), 9000u);
}

TEST(Composer, RepeatedGroupGrowsTheMessage)
{
    N2KComposer c(129540);
    EXPECT_EQ(c.Data().size(), 3u);
    c.SetRaw(3, 2).SetRawInGroup(4, 0, 7).SetRawInGroup(4, 1, 9).SetInGroup(7, 1, 41.5);
    ASSERT_EQ(c.Data().size(), 27u);
    EXPECT_EQ(c.Data()[3], 7);
    EXPECT_EQ(c.Data()[15], 9);
    EXPECT_EQ(Bits(c.Data(), 15 * 8 + 40, 16), 4150u);
    EXPECT_EQ(c.Data()[4], 0xFF);  // elevation of the first not set
}

TEST(Composer, FixedTextIsPaddedAndMessageTakesTheTablesPriority)
{
    N2KComposer c(126996);
    c.SetText(2, "ABC");
    EXPECT_EQ(c.Data().size(), 134u);
    EXPECT_EQ(c.Data()[4], 'A');
    EXPECT_EQ(c.Data()[7], 0xFF);
    const N2KMsg_s msg = c.Message(35);
    EXPECT_EQ(msg.priority, FindPGNDef(126996)->priority);
    EXPECT_EQ(msg.source, 35);
    EXPECT_EQ(msg.length, 134u);
}

TEST(Composer, PgnWithoutDefinitionOrFieldIsRefused)
{
    EXPECT_EQ(N2KComposer(12345).Error(), N2KComposeError_e::NoDefinition);
    N2KComposer c(127250);
    EXPECT_EQ(c.Set(9, 1.0).Error(), N2KComposeError_e::NoSuchField);
    N2KComposer g(127250);
    EXPECT_EQ(g.SetInGroup(1, 0, 1.0).Error(), N2KComposeError_e::NotInGroup);
}

// Every field of fixed place in the table, written alone with a value that sets its lowest and
// highest bits and clears one between them, reads back by the decoder's own extraction, and the
// bits around it keep reading all ones.
TEST(Composer, EveryFixedFieldOfTheTableReadsBackWhatWasWritten)
{
    unsigned checked = 0;
    for (const PGNDef_s& def : PGNDefTable) {
        if (def.fields == nullptr)
            continue;
        for (unsigned i = 0; i < def.fieldCount; ++i) {
            const auto place = FindFieldPlace(def.pgn, i + 1);
            // A field behind a variable one stands where no message reaches.
            if (!place || def.fields[i].groupSize != 0 || place->bitOffset + place->bitCount > kN2KComposeCapacity * 8)
                continue;
            const uint64_t all = FieldMaximum(*place);
            const uint64_t value = place->bitCount == 1 ? 0 : all & ~uint64_t{2};
            N2KComposer c(def.pgn);
            c.SetRaw(i, value);
            ASSERT_TRUE(c.Ok()) << def.pgn << " field " << i << ": " << N2KComposeErrorText(c.Error());
            const std::vector<uint8_t>& data = c.Data();
            EXPECT_EQ(ReadFieldBits(*place, data.data(), data.size()), value) << def.pgn << " field " << i;
            for (unsigned bit = 0; bit < data.size() * 8; ++bit) {
                if (bit < place->bitOffset || bit >= place->bitOffset + place->bitCount) {
                    ASSERT_EQ(Bits(data, bit, 1), 1u) << def.pgn << " field " << i << " bit " << bit;
                }
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(Composer, WhatDoesNotFitIsRefusedAndLaterWritesDoNothing)
{
    struct Case {
        const char* name;
        uint32_t pgn;
        std::function<void(N2KComposer&)> write;
        N2KComposeError_e error;
    };
    const std::string longText(254, 'x');
    const Case cases[] = {
        {"a raw value one past the field's bits", 127250, [](N2KComposer& c) { c.SetRaw(0, 256); },
         N2KComposeError_e::DoesNotFit},
        {"a raw value wider than a three-bit field", 60928, [](N2KComposer& c) { c.SetRaw(2, 8); },
         N2KComposeError_e::DoesNotFit},
        {"a value that is not a number", 127250, [](N2KComposer& c) { c.Set(1, std::nan("")); },
         N2KComposeError_e::DoesNotFit},
        {"a text longer than its fixed field", 126996, [](N2KComposer& c) { c.SetText(2, std::string(33, 'A')); },
         N2KComposeError_e::DoesNotFit},
        {"a text into a number field", 126996, [](N2KComposer& c) { c.SetText(0, "1"); },
         N2KComposeError_e::WrongKind},
        {"a length-prefixed text into a fixed text field", 126996, [](N2KComposer& c) { c.AppendText(2, "A"); },
         N2KComposeError_e::WrongKind},
        {"a length-prefixed text past its length byte", 126998,
         [&](N2KComposer& c) { c.AppendText(0, longText); }, N2KComposeError_e::DoesNotFit},
        {"a repetition past the largest message", 129540, [](N2KComposer& c) { c.SetRawInGroup(4, 18, 1); },
         N2KComposeError_e::NoRoom},
        {"bits appended past the largest message", 126998,
         [](N2KComposer& c) { c.AppendText(0, std::string(200, 'a')).AppendText(1, std::string(30, 'b')); },
         N2KComposeError_e::NoRoom},
        {"a field behind a variable one", 126998, [](N2KComposer& c) { c.SetRaw(2, 0); },
         N2KComposeError_e::NoFixedPlace},
        {"a parameter of a variable field", 127250,
         [](N2KComposer& c) { c.AppendParameter(126998, 1, 0); }, N2KComposeError_e::NoFixedPlace},
        {"more bits than a value has", 127250, [](N2KComposer& c) { c.Append(65, 0); },
         N2KComposeError_e::DoesNotFit},
    };
    for (const Case& c : cases) {
        N2KComposer composer(c.pgn);
        const std::vector<uint8_t> before = composer.Data();
        c.write(composer);
        EXPECT_EQ(composer.Error(), c.error) << c.name;
        EXPECT_LE(composer.Data().size(), kN2KComposeCapacity) << c.name;
        const std::vector<uint8_t> refused = composer.Data();
        composer.Append(8, 0).PadTo(kN2KComposeCapacity);
        EXPECT_EQ(composer.Data(), refused) << c.name;
        EXPECT_EQ(composer.Error(), c.error) << c.name;
        if (c.error != N2KComposeError_e::NoRoom) {
            EXPECT_EQ(refused, before) << c.name;
        }
    }
}

TEST(Composer, TheLargestMessageIsFilledToItsLastByte)
{
    N2KComposer c(129540);
    c.SetRawInGroup(4, 17, 5).PadTo(kN2KComposeCapacity).Append(8, 0x42);
    EXPECT_EQ(c.Error(), N2KComposeError_e::NoRoom);
    ASSERT_EQ(c.Data().size(), kN2KComposeCapacity);
    EXPECT_EQ(c.Data()[3 + 17 * 12], 5);
    EXPECT_EQ(c.Data().back(), 0xFF);
}

}  // namespace
