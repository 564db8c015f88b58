// Gateway replies turned into the records the program reads, checked at the byte offsets the
// program reads them from rather than through the record types.
#include "comms/core/record_builder.h"

#include "zcomms_errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Echoed into every record's header, at offsets 12 and 16.
constexpr uint32_t kDevice = 0x00C0FFEE;
constexpr uint32_t kModel = 36;

// Reads the built record by byte offset, pinning the layout the program reads independently of any
// record type.
struct Built {
    int result;
    gateway::DecodedRecord record;

    // memcpy avoids an aligned read at offsets that are not multiples of four; the four bytes are
    // taken in host order.
    uint32_t U32(size_t offset) const
    {
        uint32_t v;
        std::memcpy(&v, record.bytes + offset, 4);
        return v;
    }
    // Low byte first, so the value is little-endian on any host.
    uint16_t U16(size_t offset) const { return static_cast<uint16_t>(record.bytes[offset] | record.bytes[offset + 1] << 8); }
    uint8_t U8(size_t offset) const { return record.bytes[offset]; }
    // Stops at the first zero byte, so a field cleared to zeros reads as an empty string.
    std::string Text(size_t offset) const { return reinterpret_cast<const char*>(record.bytes + offset); }
};

// Encodes a frame from the header {id, stream, error, device, model} and the payload, decodes it
// again and builds the record from it, so each test exercises all three steps together.
Built Build(uint16_t id, const Bytes& payload, int32_t error = 0, uint8_t stream = 0)
{
    const Bytes frame = gateway::EncodeReply({id, stream, error, kDevice, kModel}, payload);
    const auto reply = gateway::DecodeReply(frame);
    EXPECT_TRUE(reply);
    Built b;
    // 0xCC marks bytes the builder did not touch, so a zero read afterwards was written by
    // BuildRecord.
    std::memset(b.record.bytes, 0xCC, sizeof b.record.bytes);
    b.result = gateway::BuildRecord(*reply, 777, b.record);
    return b;
}

// The 28-byte header holds the id at 0, the time at 4 (the 777 Build passes), the error at 8, the
// device at 12, the model at 16, a zero word at 20 and the stream at 24. The two payload words
// follow at 28 and 32, giving 28 + 8 = 36 bytes.
TEST(ReplyRecords, HeaderCarriesIdTimeErrorDeviceModelAndStream)
{
    const Built b = Build(0xA011, gateway::reply::OperatingMode(35, 2), 0, 1);
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.record.size, 36u);
    EXPECT_EQ(b.U32(0), 0xA011u);
    EXPECT_EQ(b.U32(4), 777u);
    EXPECT_EQ(b.U32(8), 0u);
    EXPECT_EQ(b.U32(12), kDevice);
    EXPECT_EQ(b.U32(16), kModel);
    EXPECT_EQ(b.U32(20), 0u);
    EXPECT_EQ(b.U32(24), 1u);
    EXPECT_EQ(b.U32(28), 35u);
    EXPECT_EQ(b.U32(32), 2u);
}

TEST(ReplyRecords, EveryDecodedIdHasTheRecordSizeTheProgramReads)
{
    // The table is in registration order, since each id's ReplyIndex is checked against its
    // position; 0xA0F1, which has no definition, gives size 0 and index -1.
    const std::pair<uint16_t, size_t> sizes[] = {
        {0xA011, 36}, {0xA0F0, 40}, {0xA042, 44}, {0xA0F2, 168}, {0xA016, 68}, {0xA012, 68},
        {0xA048, 476}, {0xA049, 916}, {0xA046, 44}, {0xA047, 52}, {0xA04B, 32}, {0xA04C, 32},
        {0xA04A, 32}, {0xA001, 32}, {0xA04D, 48}, {0xA041, 172}, {0xA0F4, 260}, {0xA043, 108},
        {0xA044, 108}, {0xA045, 108}, {0xA013, 260},
    };
    size_t i = 0;
    for (const auto& [id, size] : sizes) {
        EXPECT_EQ(gateway::RecordSize(id), size) << std::hex << id;
        EXPECT_EQ(gateway::ReplyIndex(id), static_cast<int>(i++)) << "registration order of " << std::hex << id;
    }
    EXPECT_EQ(gateway::RecordSize(0xA0F1), 0u);
    EXPECT_EQ(gateway::ReplyIndex(0xA0F1), -1);
}

// A refusal still builds a record: the result is 0 and the gateway's error sits at offset 8.
TEST(ReplyRecords, RefusalIsTheHeaderWithTheGatewaysErrorAndNoPayload)
{
    const Built b = Build(0xA013, {}, -1159);
    EXPECT_EQ(b.result, 0);
    EXPECT_EQ(static_cast<int32_t>(b.U32(8)), -1159);
    // 28 to 259 is the whole payload of the 260-byte record; a byte still reading 0xCC would mean
    // the builder skipped it.
    for (size_t i = 28; i < 260; ++i)
        ASSERT_EQ(b.U8(i), 0) << "byte " << i;
}

// The name lands at the odd offset 33, so it is compared with memcmp rather than read as words.
// Byte 41 stays zero, and the two arguments sit at 42 and 43, with true stored as 1.
TEST(ReplyRecords, CanConfigPutsTheNameAtOddOffset33)
{
    const uint8_t name[8] = {0x39, 0x30, 0x60, 0x24, 0x2B, 0x82, 0x32, 0xC9};
    const Built b = Build(0xA042, gateway::reply::CanConfig(name, 35, true));
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(0, std::memcmp(b.record.bytes + 33, name, 8));
    EXPECT_EQ(b.U8(41), 0);
    EXPECT_EQ(b.U8(42), 35);
    EXPECT_EQ(b.U8(43), 1);
}

TEST(ReplyRecords, SystemStatusBusLoadAt36)
{
    const Built b = Build(0xA0F2, gateway::reply::SystemStatus(37));
    EXPECT_EQ(b.U8(36), 37);
    EXPECT_EQ(b.record.size, 168u);
}

// Both ids share this layout: the count as a word at 32, and the codes one byte each from 52.
TEST(ReplyRecords, BaudCodesCountAt32AndCodeAt53)
{
    const uint8_t codes[] = {5, 7};
    for (uint16_t id : {0xA012, 0xA016}) {
        const Built b = Build(id, gateway::reply::Codes(codes));
        ASSERT_EQ(b.result, 0);
        EXPECT_EQ(b.U32(32), 2u);
        EXPECT_EQ(b.U8(52), 5);
        EXPECT_EQ(b.U8(53), 7);
    }
}

// 36 + 55 × 4 = 256, so the PGN array holds 55 words before the mask array starts. The third mask
// is at 264, and 268, the fourth slot, stays zero.
TEST(ReplyRecords, ReceiveListFillsPgnsAt36AndMasksAt256)
{
    const gateway::reply::RxEntry entries[] = {{127250, 1}, {129025, 2}, {127250, 3}};
    const Built b = Build(0xA048, gateway::reply::RxPGNList(entries));
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.U32(32), 3u);
    EXPECT_EQ(b.U32(36), 127250u);
    EXPECT_EQ(b.U32(40), 129025u);
    EXPECT_EQ(b.U32(44), 127250u);
    EXPECT_EQ(b.U32(256), 1u);
    EXPECT_EQ(b.U32(264), 3u);
    EXPECT_EQ(b.U32(268), 0u);
}

// Entry 54 is the last slot, at 252, 472 and 692 in the three arrays; 696 is the first byte after
// the third array and is left zero.
TEST(ReplyRecords, TransmitListOfFiftyFiveEntriesFillsEveryArray)
{
    std::vector<gateway::reply::TxEntry> entries;
    for (uint32_t i = 0; i < 55; ++i)
        entries.push_back({126992 + i, i + 1, i + 100});
    const Built b = Build(0xA049, gateway::reply::TxPGNList(entries));
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.U32(32), 55u);
    EXPECT_EQ(b.U32(36 + 54 * 4), 126992u + 54);
    EXPECT_EQ(b.U32(256 + 54 * 4), 55u);
    EXPECT_EQ(b.U32(476 + 54 * 4), 154u);
    EXPECT_EQ(b.U32(696), 0u);
}

// The 56th entry overflows the 55 slots, so the whole list is refused. The bad-data code is
// returned and also written at offset 8, and the count stays zero rather than 56 or 0xCC.
TEST(ReplyRecords, ListOfMoreThanFiftyFiveEntriesIsBadDataNotAnOverrun)
{
    std::vector<gateway::reply::RxEntry> entries(56, {127250, 1});
    const Built b = Build(0xA048, gateway::reply::RxPGNList(entries));
    EXPECT_EQ(b.result, ERR_COMMS_DECODE_BAD_DATA);
    EXPECT_EQ(static_cast<int32_t>(b.U32(8)), ERR_COMMS_DECODE_BAD_DATA);
    EXPECT_EQ(b.U32(32), 0u);
}

TEST(ReplyRecords, SinglePgnRepliesAtTheirOffsets)
{
    const Built rx = Build(0xA046, gateway::reply::RxPGN(129025, 1, 6));
    EXPECT_EQ(rx.U32(32), 129025u);
    EXPECT_EQ(rx.U32(36), 1u);
    EXPECT_EQ(rx.U32(40), 6u);
    const Built tx = Build(0xA047, gateway::reply::TxPGN(126993, 0, 1000, 2));
    EXPECT_EQ(tx.U32(32), 126993u);
    EXPECT_EQ(tx.U32(36), 0u);
    EXPECT_EQ(tx.U32(40), 1000u);
    EXPECT_EQ(tx.U32(44), 2u);
}

TEST(ReplyRecords, ListParametersAsSixWordsFrom32)
{
    const uint16_t rx[4] = {10, 50, 3, 7};
    const uint16_t tx[2] = {12, 40};
    const Built b = Build(0xA04D, gateway::reply::PGNListParams(rx, tx));
    EXPECT_EQ(b.U16(32), 10);
    EXPECT_EQ(b.U16(34), 50);
    EXPECT_EQ(b.U16(36), 3);
    EXPECT_EQ(b.U16(38), 7);
    EXPECT_EQ(b.U16(40), 12);
    EXPECT_EQ(b.U16(42), 40);
}

// Texts sit in 33-byte fields at 38, 71, 104 and 137, each 32 characters plus a terminator. The
// 32-character model id fills 38 to 69, leaving byte 70 as its terminator.
TEST(ReplyRecords, ProductInformationTextsAreZeroTerminatedInTheirFields)
{
    gateway::reply::ProductInfo info;
    info.databaseVersion = 2100;
    info.productCode = 1234;
    info.certificationLevel = 1;
    info.loadEquivalency = 2;
    info.modelId = std::string(32, 'M');
    info.softwareVersion = "1.2.3";
    info.modelVersion = "";
    info.serialCode = "SN0042";
    const Built b = Build(0xA041, gateway::reply::Product(info));
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.U16(32), 2100);
    EXPECT_EQ(b.U16(34), 1234);
    EXPECT_EQ(b.U8(36), 1);
    EXPECT_EQ(b.U8(37), 2);
    EXPECT_EQ(b.Text(38), std::string(32, 'M'));
    EXPECT_EQ(b.U8(70), 0);
    EXPECT_EQ(b.Text(71), "1.2.3");
    EXPECT_EQ(b.Text(104), "");
    EXPECT_EQ(b.Text(137), "SN0042");
}

TEST(ReplyRecords, ConfigurationTextAt34NeverLongerThanTheProgramsSlot)
{
    const Built b = Build(0xA044, gateway::reply::CanInfoText("Engine room"));
    EXPECT_EQ(b.Text(34), "Engine room");

    // A length byte of 72 followed by 72 characters is refused, and the text at 34 is zeroed
    // rather than left 0xCC.
    Bytes tooLong = {72};
    tooLong.insert(tooLong.end(), 72, 'x');
    const Built bad = Build(0xA043, tooLong);
    EXPECT_EQ(bad.result, ERR_COMMS_DECODE_BAD_DATA);
    EXPECT_EQ(bad.Text(34), "");
}

TEST(ReplyRecords, TextWithAnEmbeddedNulIsBadData)
{
    const Bytes payload = {3, 'a', 0, 'b'};
    EXPECT_EQ(Build(0xA045, payload).result, ERR_COMMS_DECODE_BAD_DATA);
}

// Both layouts keep a count at 32 and bytes from 36. Only the negative acknowledge fills 28, with
// the refused command's id.
TEST(ReplyRecords, NegativeAcknowledgeAndPCodesAsByteArrays)
{
    const uint8_t data[] = {1, 2, 3};
    const Built nak = Build(0xA0F4, gateway::reply::NegativeAcknowledge(0xA012, data));
    EXPECT_EQ(nak.U32(28), 0xA012u);
    EXPECT_EQ(nak.U32(32), 3u);
    EXPECT_EQ(nak.U8(38), 3);

    const uint8_t pcodes[] = {0xFF, 0xFF, 1};
    const Built p = Build(0xA013, gateway::reply::Codes(pcodes));
    EXPECT_EQ(p.U32(28), 0u);
    EXPECT_EQ(p.U32(32), 3u);
    EXPECT_EQ(p.U8(38), 1);
}

// Payloads one byte short or one byte long for their id are refused rather than padded or cut.
TEST(ReplyRecords, PayloadLongerOrShorterThanItsIdWantsIsBadData)
{
    EXPECT_EQ(Build(0xA011, {35}).result, ERR_COMMS_DECODE_BAD_DATA);
    EXPECT_EQ(Build(0xA011, {35, 2, 0}).result, ERR_COMMS_DECODE_BAD_DATA);
    EXPECT_EQ(Build(0xA04B, {1}).result, ERR_COMMS_DECODE_BAD_DATA);
    EXPECT_EQ(Build(0xA012, {3, 5, 7}).result, ERR_COMMS_DECODE_BAD_DATA);
}

TEST(ReplyRecords, UnknownIdBuildsNothing)
{
    // An unknown id gets its own code, not the bad-data code.
    EXPECT_EQ(Build(0xA0F1, {}).result, ERR_COMMS_DECODE_NO_DEFINITION);
}

}  // namespace
