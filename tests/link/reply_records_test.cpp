// Reading reply records field by field, and never past them whatever the library put there.
#include "link/comms/reply_records.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ReplyRecordReading, EveryRegisteredIdCarriesTheRecordOfItsSize)
{
    const std::pair<unsigned, size_t> expected[] = {
        {0xA011, 36}, {0xA0F0, 40}, {0xA042, 44}, {0xA0F2, 168}, {0xA016, 68}, {0xA012, 68},
        {0xA048, 476}, {0xA049, 916}, {0xA046, 44}, {0xA047, 52}, {0xA04B, 32}, {0xA04C, 32},
        {0xA04A, 32}, {0xA001, 32}, {0xA04D, 48}, {0xA041, 172}, {0xA0F4, 260}, {0xA043, 108},
        {0xA044, 108}, {0xA045, 108}, {0xA013, 260},
    };
    // The table lists the registered ids in the order they were registered, so both its length and
    // its order are checked.
    ASSERT_EQ(std::size(expected), kReplyRecordCount);
    for (size_t i = 0; i < kReplyRecordCount; ++i) {
        EXPECT_EQ(kReplyRecords[i].id, expected[i].first) << "registration order, row " << i;
        EXPECT_EQ(kReplyRecords[i].size, expected[i].second) << kReplyRecords[i].record;
    }
    EXPECT_EQ(FindReplyRecord(0xA043)->size, sizeof(sDecodeCanInfoField));
    // An id that is not in the table gives a null pointer.
    EXPECT_EQ(FindReplyRecord(0xA0F1), nullptr);
}

TEST(ReplyRecordReading, ListCountBeyondTheArraysIsCutToFiftyFive)
{
    sDecodeRxPGNList rx{};
    rx.count = 3;
    EXPECT_EQ(ListEntryCount(rx), 3u);
    rx.count = 56;
    // Any count above 55 gives 55, up to the largest 32-bit value, so reading a list never goes
    // past its arrays.
    EXPECT_EQ(ListEntryCount(rx), 55u);
    sDecodeTxPGNList tx{};
    tx.count = 0xFFFFFFFF;
    EXPECT_EQ(ListEntryCount(tx), 55u);
    sDecodeArray_u8 array{};
    array.count = 1000;
    // A byte array count of 1000 is cut to 224.
    EXPECT_EQ(ArrayByteCount(array), 224u);
}

TEST(ReplyRecordReading, TextWithoutTerminatorEndsWithItsField)
{
    sDecodeProductInfoN2K product;
    std::memset(&product, 'A', sizeof product);
    product.softwareVersion[0] = 'v';
    product.softwareVersion[1] = '\0';
    // With no terminator in modelId, the text is the whole field of 33 characters and does not run
    // on into the next field.
    EXPECT_EQ(FieldText(product.modelId), std::string(33, 'A'));
    EXPECT_EQ(FieldText(product.softwareVersion), "v");

    sDecodeCanInfoField field;
    std::memset(&field, 'x', sizeof field);
    // Every byte is 'x', so the text is the full 74 bytes of the field.
    EXPECT_EQ(FieldText(field.text).size(), 74u);
}

TEST(ReplyRecordReading, FieldsAreReadAtTheirDocumentedOffsets)
{
    // The error, address and mode are written at bytes 8, 28 and 32 of a zeroed buffer, then
    // copied into the record to check that its layout matches.
    uint8_t bytes[sizeof(sDecodeOperatingMode)] = {};
    const uint32_t address = 35, mode = 2;
    const int32_t error = -496;
    std::memcpy(bytes + 8, &error, 4);
    std::memcpy(bytes + 28, &address, 4);
    std::memcpy(bytes + 32, &mode, 4);
    sDecodeOperatingMode record;
    std::memcpy(&record, bytes, sizeof record);
    EXPECT_EQ(record.header.error, -496);
    EXPECT_EQ(record.address, 35u);
    EXPECT_EQ(record.mode, 2u);
}

}  // namespace
