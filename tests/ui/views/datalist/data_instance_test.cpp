/*
 * Checks the instance-field table and the two functions built on it. OfferedInstanceFields reads
 * each listed field's current value and maximum from a message, and BuildWriteFieldsMessage turns
 * a chosen field, its current value and a new value into a message addressed to the chosen
 * message's source. Messages come from datalist_test::Message, and each case compares field
 * numbers, values, maxima or exact output bytes.
 */
#include "ui/views/datalist/data_instance.h"

#include "tests/ui/views/datalist/datalist_test_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using namespace ui::datalist;

using datalist_test::Message;

TEST(DataInstance, TheTableHoldsTwelvePGNsWithTheirInstanceFields)
{
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> expected = {
        {127488, {1}}, {127489, {1}}, {127493, {1}},    {127497, {1}},    {127498, {1}},       {127501, {1}},
        {127502, {1}}, {127505, {1}}, {127506, {2}},    {127507, {1, 2}}, {127508, {1}},       {127509, {1, 2, 3}},
    };
    // The size check plus the loop over every expected entry mean the table holds these twelve
    // PGNs and no others.
    ASSERT_EQ(DataInstancePGNTable.size(), expected.size());
    for (const auto& [pgn, fields] : expected) {
        const DataInstancePGN_s* row = FindDataInstancePGN(pgn);
        ASSERT_NE(row, nullptr) << pgn;
        std::vector<uint8_t> numbers;
        // Unused slots in fieldNumbers hold kNoInstanceField and are skipped.
        for (uint8_t n : row->fieldNumbers)
            if (n != kNoInstanceField)
                numbers.push_back(n);
        EXPECT_EQ(numbers, fields) << pgn;
    }
    // PGNs outside the table give nullptr.
    EXPECT_EQ(FindDataInstancePGN(127250), nullptr);
    EXPECT_EQ(FindDataInstancePGN(130312), nullptr);
}

TEST(DataInstance, OfferedFieldsReadOnlyTheInstanceFieldsOwnBits)
{
    struct Case {
        const char* name;
        N2KMsg_s message;
        std::vector<InstanceField> expected;
    };
    const Case cases[] = {
        {"inverter: three whole-byte instances", Message(127509, 30, {3, 4, 5, 0x01}),
         {{1, 3, 255}, {2, 4, 255}, {3, 5, 255}}},
        {"DC status: the instance follows the SID", Message(127506, 30, {7, 2, 0, 0x50}), {{2, 2, 255}}},
        {"fluid level: instance 0 of fluid type 1", Message(127505, 17, {0x10, 0x20, 0x4E}), {{1, 0, 15}}},
        {"fluid level: instance 1 of fluid type 3", Message(127505, 17, {0x31, 0x20, 0x4E}), {{1, 1, 15}}},
        {"a message too short for its instance", Message(127488, 35, {}), {}},
        {"charger: the second field lies past the data", Message(127507, 35, {6}), {{1, 6, 255}}},
    };
    // A maximum of 255 means the field is a whole byte and 15 means four bits, as for fluid level,
    // where 0x31 gives instance 1 of fluid type 3.
    for (const Case& c : cases) {
        // The table row is dereferenced without a check, so every case's PGN must be in the table.
        const auto offered = OfferedInstanceFields(c.message, *FindDataInstancePGN(c.message.pgn));
        // A field whose bytes lie past the message's data is not offered, so short messages give
        // fewer fields or none.
        ASSERT_EQ(offered.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < offered.size(); ++i) {
            EXPECT_EQ(offered[i].fieldNumber, c.expected[i].fieldNumber) << c.name;
            EXPECT_EQ(offered[i].value, c.expected[i].value) << c.name;
            EXPECT_EQ(offered[i].maximum, c.expected[i].maximum) << c.name;
        }
    }
}

TEST(DataInstance, WriteFieldsBytesSelectByTheCurrentInstanceAndWriteTheNewOne)
{
    struct Case {
        const char* name;
        N2KMsg_s chosen;
        uint8_t fieldNumber;
        uint8_t newValue;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"engine 0 becomes engine 1", Message(127488, 35, {0, 0x10, 0x27}), 1, 1,
         {5, 0x00, 0xF2, 0x01, 0xFF, 1, 1, 1, 0, 1, 1}},
        {"tank 1 of fluid type 3 becomes tank 2: the selection is the instance alone",
         Message(127505, 17, {0x31, 0x20, 0x4E}), 1, 2, {5, 0x11, 0xF2, 0x01, 0xFF, 1, 1, 1, 1, 1, 2}},
        {"the inverter's DC instance", Message(127509, 30, {3, 4, 5}), 3, 7,
         {5, 0x15, 0xF2, 0x01, 0xFF, 1, 1, 3, 5, 3, 7}},
        {"the DC status instance after the SID", Message(127506, 99, {7, 2}), 2, 250,
         {5, 0x12, 0xF2, 0x01, 0xFF, 1, 1, 2, 2, 2, 250}},
    };
    for (const Case& c : cases) {
        // The current value comes from the offered fields, as a caller choosing a field would get
        // it.
        const auto offered = OfferedInstanceFields(c.chosen, *FindDataInstancePGN(c.chosen.pgn));
        const auto field = std::find_if(offered.begin(), offered.end(),
                                        [&](const InstanceField& f) { return f.fieldNumber == c.fieldNumber; });
        ASSERT_NE(field, offered.end()) << c.name;
        // Takes the chosen message, the field number, that field's current value and the new
        // value.
        const std::optional<N2KMsg_s> written = BuildWriteFieldsMessage(c.chosen, c.fieldNumber, field->value, c.newValue);
        ASSERT_TRUE(written) << c.name;
        const N2KMsg_s& out = *written;
        EXPECT_EQ(out.pgn, 126208u) << c.name;
        EXPECT_EQ(out.priority, 3) << c.name;
        EXPECT_EQ(out.source, 255) << c.name;
        // The write goes to the chosen message's source, and the message's own source is 255.
        EXPECT_EQ(out.destination, c.chosen.source) << c.name;
        EXPECT_EQ(out.timeStamp, 0u) << c.name;
        EXPECT_EQ(out.length, 11u) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(out.data, out.data + 11), c.bytes) << c.name;
        // Every byte after the eleventh must be zero, so nothing from the chosen message's data
        // carries over.
        EXPECT_TRUE(std::all_of(out.data + 11, out.data + sizeof out.data, [](uint8_t b) { return b == 0; })) << c.name;
    }
}

}  // namespace
