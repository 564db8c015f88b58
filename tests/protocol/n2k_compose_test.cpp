/*
 * Tests N2KComposer, which builds an NMEA 2000 payload for a PGN from the definition table. A
 * fresh composer holds the PGN's fixed data with unset fields at their not-available patterns
 * (0x7FFF for a signed 16-bit field) and reserved bits at ones. Set, SetRaw, SetText, AppendText
 * and the group variants then write fields at their bit offsets, and a refused write records an
 * error, after which later writes leave the data as it was. Table-wide tests write every placed
 * numeric field with probes at the edges of its range and decode the result with DecodeN2KToTree
 * into a CDecodeTreeWriter, comparing the line the detailed view shows. Helpers derive that
 * expected text from the data dictionary with the same formatting calls the decoder uses.
 */
#include "protocol/n2k_compose.h"

#include "protocol/decode_tree_writer.h"
#include "protocol/field_value.h"
#include "protocol/n2k_decode.h"
#include "protocol/n2k_field_place.h"
#include "protocol/n2k_tables.h"
#include "protocol/value_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

uint64_t Bits(const std::vector<uint8_t>& data, unsigned offset, unsigned count)
{
    FieldValue value;
    // Reads through the decoder's own ExtractBits, so expected bit positions are exactly those the
    // decoder reads.
    ExtractBits(value, count, data.data(), data.size(), offset, false);
    return static_cast<uint64_t>(value.value);
}

TEST(Composer, FieldsLandAtTheirOffsetsInTheirResolution)
{
    N2KComposer c(127250);
    // Raw 12217 from 1.2217 shows a resolution of 0.0001, and -0.0087 becomes -87, stored as
    // 16-bit two's complement; field 3 is left unset.
    c.SetRaw(0, 17).Set(1, 1.2217).Set(2, -0.0087).SetRaw(4, 1);
    const auto& d = c.Data();
    ASSERT_EQ(d.size(), 8u);
    EXPECT_EQ(d[0], 17);
    EXPECT_EQ(Bits(d, 8, 16), 12217u);
    EXPECT_EQ(Bits(d, 24, 16), static_cast<uint16_t>(-87));
    EXPECT_EQ(Bits(d, 40, 16), 0x7FFFu);  // not set: a signed field's "not available"
    EXPECT_EQ(Bits(d, 56, 2), 1u);
    EXPECT_EQ(Bits(d, 58, 6), 0x3Fu);    // reserved bits stay ones
    EXPECT_TRUE(c.Ok());
}

TEST(Composer, AValueTheFieldCannotHoldIsRefused)
{
    struct Case {
        const char* name;
        uint32_t pgn;
        unsigned field;
        double value;
        N2KComposeError_e error;
    };
    // Signed 16-bit fields hold up to 32764, so 32765 (32.765 at 0.001) is refused. An unsigned
    // 32-bit field holds up to its maximum minus 3, so 4294967293 (42949672.93 at 0.01) is
    // refused. Fields holding no number give WrongKind.
    const Case cases[] = {
        {"a depth below zero", 128267, 1, -5.0, N2KComposeError_e::DoesNotFit},
        {"an offset past the largest signed 16-bit value", 128267, 2, 100.0, N2KComposeError_e::DoesNotFit},
        {"an offset on the signed 16-bit reserved value", 128267, 2, 32.765, N2KComposeError_e::DoesNotFit},
        {"an offset below the smallest signed 16-bit value", 128267, 2, -32.769, N2KComposeError_e::DoesNotFit},
        {"a depth on the unsigned 32-bit reserved value", 128267, 1, 42949672.93, N2KComposeError_e::DoesNotFit},
        {"two in a one-bit field", 60928, 5, 2.0, N2KComposeError_e::DoesNotFit},
        {"below zero in a bit field", 127237, 3, -1.0, N2KComposeError_e::DoesNotFit},
        {"out of range in a bit field the decoder checks", 129029, 6, 14.0, N2KComposeError_e::DoesNotFit},
        {"a latitude past the signed 64-bit range", 129029, 3, 923.0, N2KComposeError_e::DoesNotFit},
        {"a latitude below the signed 64-bit range", 129029, 3, -923.0, N2KComposeError_e::DoesNotFit},
        {"a salinity past the largest float32", 130321, 6, 1e39, N2KComposeError_e::DoesNotFit},
        {"an infinite salinity", 130321, 6, std::numeric_limits<double>::infinity(), N2KComposeError_e::DoesNotFit},
        {"a number in a text field", 126996, 2, 1.0, N2KComposeError_e::WrongKind},
        {"a number in reserved bits", 127250, 5, 1.0, N2KComposeError_e::WrongKind},
        {"a number in a binary field", 130816, 3, 1.0, N2KComposeError_e::WrongKind},
    };
    for (const Case& c : cases) {
        N2KComposer composer(c.pgn);
        const std::vector<uint8_t> before = composer.Data();
        composer.Set(c.field, c.value);
        EXPECT_EQ(composer.Error(), c.error) << c.name;
        // A refused Set must leave the data exactly as the fresh composer built it.
        EXPECT_EQ(composer.Data(), before) << c.name;
    }
}

TEST(Composer, MultiplierAndDivisorResolutions)
{
    N2KComposer c(127488);
    c.Set(1, 2250.0);  // 0.25 rpm
    // At 0.25 rpm per step, 2250 rpm gives raw 2250 / 0.25 = 9000.
    EXPECT_EQ(Bits(c.Data(), 8, 16), 9000u);
}

TEST(Composer, RepeatedGroupGrowsTheMessage)
{
    N2KComposer c(129540);
    EXPECT_EQ(c.Data().size(), 3u);
    // With the count set to 2, writing repetition 1 grows the message from 3 to 27 bytes, 12 bytes
    // per repetition; repetition 1 starts at byte 15, and field 7 sits 40 bits into it (41.5
    // becomes raw 4150).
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
    // The fixed text starts at byte 4, and the bytes after "ABC" stay 0xFF; the message's length
    // is the fixed 134 bytes, its priority comes from the table and its source is the one passed.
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
    // An unknown PGN is refused at construction, field 9 lies past 127250's fields, and field 1
    // belongs to no group.
    EXPECT_EQ(N2KComposer(12345).Error(), N2KComposeError_e::NoDefinition);
    N2KComposer c(127250);
    EXPECT_EQ(c.Set(9, 1.0).Error(), N2KComposeError_e::NoSuchField);
    N2KComposer g(127250);
    EXPECT_EQ(g.SetInGroup(1, 0, 1.0).Error(), N2KComposeError_e::NotInGroup);
}

// Every field of fixed place in the table, written alone with a value that sets its lowest and
// highest bits and clears one between them, reads back by the decoder's own extraction, and the
// bits around it are the same whatever the field holds.
TEST(Composer, EveryFixedFieldOfTheTableReadsBackWhatWasWritten)
{
    unsigned checked = 0;
    for (const PGNDef_s& def : PGNDefTable) {
        if (def.fields == nullptr)
            continue;
        for (unsigned i = 0; i < def.fieldCount; ++i) {
            // FindFieldPlace takes the 1-based field number, while SetRaw below takes the 0-based
            // index i.
            const auto place = FindFieldPlace(def.pgn, i + 1);
            // A field behind a variable one stands where no message reaches.
            if (!place || def.fields[i].groupSize != 0 || place->bitOffset + place->bitCount > kN2KComposeCapacity * 8)
                continue;
            const uint64_t all = FieldMaximum(*place);
            // Every bit of the field except bit 1, so both ends are set and one bit between them
            // is clear, e.g. 0xFD for an 8-bit field; a one-bit field gets 0.
            const uint64_t value = place->bitCount == 1 ? 0 : all & ~uint64_t{2};
            N2KComposer c(def.pgn);
            c.SetRaw(i, value);
            ASSERT_TRUE(c.Ok()) << def.pgn << " field " << i << ": " << N2KComposeErrorText(c.Error());
            const std::vector<uint8_t>& data = c.Data();
            EXPECT_EQ(ReadFieldBits(*place, data.data(), data.size()), value) << def.pgn << " field " << i;
            N2KComposer other(def.pgn);
            // The complement within the field (0x02 for 0xFD) flips every field bit, so any bit
            // outside the field that differs between the two messages means the write reached past
            // its place.
            other.SetRaw(i, ~value & all);
            ASSERT_EQ(other.Data().size(), data.size());
            for (unsigned bit = 0; bit < data.size() * 8; ++bit) {
                if (bit < place->bitOffset || bit >= place->bitOffset + place->bitCount) {
                    ASSERT_EQ(Bits(data, bit, 1), Bits(other.Data(), bit, 1))
                        << def.pgn << " field " << i << " bit " << bit;
                }
            }
            ++checked;
        }
    }
    // Guards against a table walk that skips every field and so checks nothing.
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
    // A length-prefixed text whose length does not fit its length byte.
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
        // After the refusal, a further Append and PadTo must neither change the data nor replace
        // the first error.
        composer.Append(8, 0).PadTo(kN2KComposeCapacity);
        EXPECT_EQ(composer.Data(), refused) << c.name;
        EXPECT_EQ(composer.Error(), c.error) << c.name;
        // A NoRoom case may keep what earlier writes in the same chain put in before room ran out,
        // so only the other errors must match the fresh data.
        if (c.error != N2KComposeError_e::NoRoom) {
            EXPECT_EQ(refused, before) << c.name;
        }
    }
}

TEST(Composer, TheLargestMessageIsFilledToItsLastByte)
{
    N2KComposer c(129540);
    // Repetition 17 starts at byte 3 + 17 * 12 = 207 and still fits; PadTo fills with 0xFF up to
    // the capacity, and the Append past it is refused as NoRoom.
    c.SetRawInGroup(4, 17, 5).PadTo(kN2KComposeCapacity).Append(8, 0x42);
    EXPECT_EQ(c.Error(), N2KComposeError_e::NoRoom);
    ASSERT_EQ(c.Data().size(), kN2KComposeCapacity);
    EXPECT_EQ(c.Data()[3 + 17 * 12], 5);
    EXPECT_EQ(c.Data().back(), 0xFF);
}

// ---- Through the decoder: what the detailed view shows of a composed message.

using Lines = std::vector<std::string>;

Lines Decoded(const N2KComposer& c)
{
    // Source 35 is arbitrary; the view declares the full data capacity while its length stays the
    // composed length.
    const N2KMsg_s msg = c.Message(35);
    const N2KMsgView_s view{msg.timeStamp, msg.pgn,    msg.priority, msg.source, msg.destination,
                            msg.length,    ZCOMMS_N2K_DATA_CAPACITY, msg.data};
    CDecodeTreeWriter writer;
    DecodeN2KToTree(writer, view);
    return writer.Lines();
}

std::string Head(const N2KFieldDef_s& f)
{
    // The decoder's line prefix for a field, numbered from 1.
    return "Field " + std::to_string(f.fieldIndex + 1) + ": " + f.name + " = ";
}

// The text after " = " of the field's line in repeat section `section` (0 outside any group);
// "(no line)" when the decode shows none.
std::string Shown(const Lines& lines, const N2KFieldDef_s& f, unsigned section = 0)
{
    unsigned current = 0;
    for (const std::string& line : lines) {
        // "---- Repeat Section #" is 21 characters, so the rest of the line is the section number.
        if (line.starts_with("---- Repeat Section #"))
            current = static_cast<unsigned>(std::stoul(line.substr(21)));
        else if (current == section && line.starts_with(Head(f)))
            return line.substr(Head(f).size());
    }
    return "(no line)";
}

bool IsSignedInteger(const DataDictEntry_s& dd)
{
    // Signed means an integer kind whose basic-kind class is kKindClassSigned.
    return IsIntegerKind(dd.basicKind) && BasicKindTable[dd.basicKind].kindClass == kKindClassSigned;
}

bool IsFloat(const DataDictEntry_s& dd) { return dd.basicKind == kKindFloat32 || dd.basicKind == kKindFloat64; }

// A field the decoder reads a number from.
bool HoldsANumber(const N2KFieldDef_s& f)
{
    const DataDictEntry_s& dd = DataDictionary[f.ddRow];
    // Special fields, reserved bits and binary bit fields carry no number; bit and integer kinds
    // also need a nonzero size, while floats always count.
    if (f.special || f.ddRow == kDDRowReserved || f.ddRow == kDDRowBinaryBitField)
        return false;
    return ((IsBitKind(dd.basicKind) || IsIntegerKind(dd.basicKind)) && (dd.bitSize != 0 || dd.byteSize != 0)) ||
           IsFloat(dd);
}

// Every field of the group has a place and a size of its own.
bool GroupIsPlaced(const PGNDef_s& def, const N2KFieldDef_s& head)
{
    // Also stops at fieldCount, so a group that claims more fields than the PGN has is checked
    // only as far as its fields go.
    for (unsigned i = head.fieldIndex; i < head.fieldIndex + head.groupSize && i < def.fieldCount; ++i)
        if (!FieldPlaceOf(def.fields[i]))
            return false;
    return true;
}

// What the decoder shows for the raw value of a bit or integer field.
std::string ShownForRaw(const N2KFieldDef_s& f, int64_t raw)
{
    const DataDictEntry_s& dd = DataDictionary[f.ddRow];
    FieldValue value;
    // Bit fields are formatted unscaled (exponent and multiplier 0); integers carry the
    // dictionary's exponent and multiplier into FormatFieldValue, as the decoder does.
    if (IsBitKind(dd.basicKind))
        InitFieldValue(value, raw, 0, 0);
    else
        InitFieldValue(value, raw, dd.exponent, dd.multiplier);
    return FormatFieldValue(value, &dd, true);
}

// The number in the field's units that the raw value stands for.
double Physical(const DataDictEntry_s& dd, long double raw)
{
    if (IsBitKind(dd.basicKind))
        return static_cast<double>(raw);
    long double value = raw;
    // Scales by 10^exponent, then multiplies by a multiplier above 1 or divides by the negated
    // multiplier below -1, so exponent -2 turns raw 4150 into 41.5, and multipliers from -1 to 1
    // change nothing.
    value = dd.exponent < 0 ? value / std::pow(10.0L, -dd.exponent) : value * std::pow(10.0L, dd.exponent);
    if (dd.multiplier > 1)
        value *= dd.multiplier;
    else if (dd.multiplier < -1)
        value /= -dd.multiplier;
    return static_cast<double>(value);
}

struct Probe {
    // The value handed to Set, and the text the decoder must then show; an empty text means Set
    // must refuse the value.
    double value;
    std::string shown;  // empty: refused
};

// Values at both ends of the field's range and beside zero, and the first ones past its ends.
std::vector<Probe> ProbesFor(const N2KFieldDef_s& f, uint32_t pgn)
{
    const DataDictEntry_s& dd = DataDictionary[f.ddRow];
    const unsigned bits = FieldBits(f);
    std::vector<Probe> probes;
    // holds records a raw value inside the range with its expected text; refused records one past
    // an end, converted to the value Set receives.
    const auto holds = [&](int64_t r) {
        probes.push_back({Physical(dd, static_cast<long double>(r)), ShownForRaw(f, r)});
    };
    const auto refused = [&](long double r) { probes.push_back({Physical(dd, r), {}}); };
    if (IsFloat(dd)) {
        // Float probes build the expected text from little-endian bytes through FloatFieldText;
        // 1e39 and -1e39 are refused only by float32 fields, while infinity and NaN are refused by
        // both.
        for (double v : {35.0, -1.5, 0.0, 3.0e38}) {
            const uint64_t word = dd.basicKind == kKindFloat32 ? std::bit_cast<uint32_t>(static_cast<float>(v))
                                                                : std::bit_cast<uint64_t>(v);
            uint8_t bytes[8] = {};
            for (unsigned b = 0; b < bits / 8; ++b)
                bytes[b] = static_cast<uint8_t>(word >> (8 * b));
            probes.push_back({v, FloatFieldText(bytes, bits / 8, &dd, true)});
        }
        for (double v : {1e39, -1e39, std::numeric_limits<double>::infinity(), std::nan("")})
            if (dd.basicKind == kKindFloat32 || !std::isfinite(v))
                probes.push_back({v, {}});
        return probes;
    }
    if (IsBitKind(dd.basicKind)) {
        const auto all = static_cast<int64_t>(RawMaximum(bits));
        // When the decoder checks not available, the top two patterns are kept back, so a 3-bit
        // field holds 0 to 5 and 6 is refused; for a one-bit field this leaves largest at -1, so
        // only refusals are probed.
        const int64_t largest = BitFieldChecksNotAvailable(pgn, f.fieldIndex) ? all - 2 : all;
        if (largest >= 0) {
            holds(0);
            holds(largest);
        }
        refused(static_cast<long double>(largest + 1));
        refused(-1);
        return probes;
    }
    if (bits == 64) {
        // Near the ends, values that a double and the field's decimal resolution both hold
        // exactly: 9.22 x 10^18 and 1.844 x 10^19, against the ends 2^63 - 4 and 2^64 - 4.
        const bool isSigned = IsSignedInteger(dd);
        const int64_t nearEnd = isSigned ? 9'220'000'000'000'000'000 : 0;
        const long double pastEnd = isSigned ? 9.23e18L : 1.845e19L;
        for (int64_t r : {int64_t{0}, int64_t{1}, nearEnd, -nearEnd})
            holds(r);
        refused(pastEnd);
        refused(isSigned ? -pastEnd : -1.0L);
        return probes;
    }
    if (IsSignedInteger(dd)) {
        // Signed fields hold -half to half - 4: for 16 bits, -32768 to 32764, with 32765 and
        // -32769 refused.
        const int64_t half = int64_t{1} << (bits - 1);
        for (int64_t r : {-half, int64_t{-1}, int64_t{0}, int64_t{1}, half - 4})
            holds(r);
        refused(static_cast<long double>(half - 3));
        refused(static_cast<long double>(-half - 1));
    } else {
        // Unsigned fields hold 0 to all - 3: for 8 bits, up to 252, with 253 refused.
        const auto all = static_cast<int64_t>(RawMaximum(bits));
        for (int64_t r : {int64_t{0}, int64_t{1}, all - 3})
            holds(r);
        refused(static_cast<long double>(all - 2));
        refused(-1);
    }
    return probes;
}

// Every field of the table that holds a number and has a place of its own (a field of a repeated
// group in the group's first repetition), written through Set, shows in the decoded message the
// value that was set; a value the field cannot hold is refused and leaves the message as it was.
TEST(ComposerThroughTheDecoder, EveryNumberOfTheTableReadsBackAsWritten)
{
    unsigned checked = 0;
    for (const PGNDef_s& def : PGNDefTable) {
        if (def.fields == nullptr)
            continue;
        const N2KFieldDef_s* group = nullptr;
        for (unsigned i = 0; i < def.fieldCount; ++i) {
            const N2KFieldDef_s& f = def.fields[i];
            // group keeps pointing at the last group head seen, so this field and all later ones
            // are written with SetInGroup into repetition 0.
            if (f.groupSize != 0)
                group = &f;
            const auto place = FieldPlaceOf(f);
            if (!HoldsANumber(f) || !place || place->bitOffset + place->bitCount > kN2KComposeCapacity * 8 ||
                (group != nullptr && !GroupIsPlaced(def, *group)))
                continue;
            for (const Probe& probe : ProbesFor(f, def.pgn)) {
                SCOPED_TRACE(testing::Message() << def.pgn << " " << Head(f) << probe.value);
                N2KComposer c(def.pgn);
                // A countField of 255 is skipped; otherwise the count is set to 1 so the decoder
                // shows one repetition.
                if (group != nullptr && group->countField != 255)
                    c.SetRaw(group->countField, 1);
                const std::vector<uint8_t> before = c.Data();
                if (group != nullptr)
                    c.SetInGroup(i, 0, probe.value);
                else
                    c.Set(i, probe.value);
                if (probe.shown.empty()) {
                    EXPECT_EQ(c.Error(), N2KComposeError_e::DoesNotFit);
                    EXPECT_EQ(c.Data(), before);
                    continue;
                }
                ASSERT_TRUE(c.Ok()) << N2KComposeErrorText(c.Error());
                // Repetition 0 is shown by the decoder as repeat section 1.
                EXPECT_EQ(Shown(Decoded(c), f, group != nullptr ? 1 : 0), probe.shown);
                ++checked;
            }
        }
    }
    // Requires a broad sweep, so that skipping most fields cannot pass unnoticed.
    EXPECT_GT(checked, 1000u);
}

TEST(ComposerThroughTheDecoder, FieldsThatHoldNoNumberRefuseOne)
{
    for (const PGNDef_s& def : PGNDefTable) {
        for (unsigned i = 0; def.fields != nullptr && i < def.fieldCount; ++i) {
            const N2KFieldDef_s& f = def.fields[i];
            if (HoldsANumber(f))
                continue;
            N2KComposer c(def.pgn);
            // Every field HoldsANumber rejects must refuse a number as WrongKind.
            c.Set(i, 1.0);
            EXPECT_EQ(c.Error(), N2KComposeError_e::WrongKind) << def.pgn << " " << Head(f);
        }
    }
}

// What nobody wrote shows "Not Available" wherever the decoder can say so; a bit field that the
// decoder does not check shows all ones.
std::string ShownUnwritten(const N2KFieldDef_s& f, uint32_t pgn)
{
    const DataDictEntry_s& dd = DataDictionary[f.ddRow];
    // A bit field the decoder does not check for not available is shown as its all-ones raw value.
    if (IsBitKind(dd.basicKind) && !BitFieldChecksNotAvailable(pgn, f.fieldIndex))
        return ShownForRaw(f, static_cast<int64_t>(RawMaximum(FieldBits(f))));
    return "Not Available";
}

TEST(ComposerThroughTheDecoder, FieldsNobodyWroteReadNotAvailable)
{
    unsigned checked = 0;
    for (const PGNDef_s& def : PGNDefTable) {
        if (def.fields == nullptr)
            continue;
        const N2KComposer c(def.pgn);
        const Lines lines = Decoded(c);
        for (unsigned i = 0; i < def.fieldCount; ++i) {
            const N2KFieldDef_s& f = def.fields[i];
            // Stops at the first group, at a field without a fixed place or size, or at one past
            // the fresh data, since no later field has a fixed line to compare.
            if (f.groupSize != 0 || f.bitOffset < 0 || FieldBits(f) == 0 ||
                static_cast<std::size_t>(f.bitOffset) + FieldBits(f) > c.Data().size() * 8)
                break;
            if (!HoldsANumber(f))
                continue;
            EXPECT_EQ(Shown(lines, f), ShownUnwritten(f, def.pgn)) << def.pgn << " " << Head(f);
            ++checked;
        }
    }
    EXPECT_GT(checked, 500u);
}

TEST(ComposerThroughTheDecoder, FieldsNobodyWroteInARepetitionReadNotAvailable)
{
    unsigned checked = 0;
    for (const PGNDef_s& def : PGNDefTable) {
        for (unsigned first = 0; def.fields != nullptr && first < def.fieldCount; ++first) {
            const N2KFieldDef_s& head = def.fields[first];
            if (head.groupSize == 0)
                continue;
            N2KComposer c(def.pgn);
            // Two repetitions are asked for, and writing raw 0 into the first field of repetition
            // 1 makes both exist.
            if (head.countField != 255)
                c.SetRaw(head.countField, 2);
            c.SetRawInGroup(first, 1, 0);
            // If repetition 1 does not fit, this PGN is left unchecked.
            if (!c.Ok())
                break;
            const Lines lines = Decoded(c);
            for (unsigned section = 1; section <= 2; ++section) {
                for (unsigned i = first; i < first + head.groupSize; ++i) {
                    const N2KFieldDef_s& f = def.fields[i];
                    // The field written as 0 in section 2 is the only one that was set, so it is
                    // skipped.
                    if (!HoldsANumber(f) || (section == 2 && i == first))
                        continue;
                    EXPECT_EQ(Shown(lines, f, section), ShownUnwritten(f, def.pgn))
                        << def.pgn << " " << Head(f) << " in repetition " << section;
                    ++checked;
                }
            }
            // Only the first group of each PGN is checked.
            break;
        }
    }
    EXPECT_GT(checked, 10u);
}

// A field of each kind as the detailed view shows it.
TEST(ComposerThroughTheDecoder, EachKindOfFieldShowsWhatWasSet)
{
    struct Case {
        const char* name;
        uint32_t pgn;
        std::function<void(N2KComposer&)> write;
        unsigned field;
        std::string shown;
    };
    // 5e12 in a 64-bit field is past 2^62, and the expected text is in metres.
    const Case cases[] = {
        {"a float32 field holds the IEEE number", 130321, [](N2KComposer& c) { c.Set(6, 35.0); }, 6, "35"},
        {"a one-bit field holds one", 60928, [](N2KComposer& c) { c.Set(5, 1.0); }, 5, "1"},
        {"a two-bit field holds one", 127237, [](N2KComposer& c) { c.Set(3, 1.0); }, 3, "1"},
        {"a three-bit field holds five", 127237, [](N2KComposer& c) { c.Set(4, 5.0); }, 4, "5 (Track Control)"},
        {"a 64-bit field holds more than 2^62", 129029, [](N2KComposer& c) { c.Set(5, 5e12); }, 5,
         "5000000000000.000000 Metres"},
        {"an unset signed field is not available", 127237, [](N2KComposer&) {}, 9, "Not Available"},
        {"another unset signed field is not available", 127237, [](N2KComposer&) {}, 14, "Not Available"},
    };
    for (const Case& c : cases) {
        N2KComposer composer(c.pgn);
        c.write(composer);
        ASSERT_TRUE(composer.Ok()) << c.name;
        const N2KFieldDef_s& f = FindPGNDef(c.pgn)->fields[c.field];
        EXPECT_EQ(Shown(Decoded(composer), f), c.shown) << c.name;
    }
}

}  // namespace
