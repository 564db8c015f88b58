/*
 * Tests the composers for ISO Request, ISO negative acknowledgment, group-function Command, Write
 * Fields and Acknowledge. Each returns an N2KComposer that reports Ok or an error, the PGN to send
 * and the payload. The first test compares every byte of the payload. The second runs one
 * unfitting parameter through both GroupFunctionCommand and WriteFieldsCommand and expects the
 * same error kind from each.
 */
#include "protocol/n2k_group_function.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Appends the raw characters of text after the header bytes, building an expected payload without
// spelling each letter out.
std::vector<uint8_t> WithText(std::vector<uint8_t> head, const std::string& text)
{
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

TEST(GroupFunction, RequestsAndGroupFunctionsAreLaidOutByteForByte)
{
    struct Case {
        const char* name;
        std::function<N2KComposer()> compose;
        uint32_t pgn;
        std::vector<uint8_t> bytes;
    };
    // PGNs are written as three little-endian bytes: 126998 is 0x1F016, giving 0x16, 0xF0, 0x01.
    // 60928 is 0xEE00, giving 0x00, 0xEE, 0x00.
    const Case cases[] = {
        {"ISO Request for the configuration information", [] { return ISORequest(126998); }, 59904,
         {0x16, 0xF0, 0x01}},
        {"refusal of a request for the wind data", [] { return ISONegativeAcknowledgment(130306); }, 59392,
         {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0xFD, 0x01}},
        {"Command: device instance lower and upper",
         [] {
             // After the PGN and 0xF8, the count 2 is followed by each pair as a field-number byte
             // and a value byte.
             const N2KParameter_s pairs[] = {{3, 3}, {4, 5}};
             return GroupFunctionCommand(60928, pairs);
         },
         126208, {0x01, 0x00, 0xEE, 0x00, 0xF8, 0x02, 0x03, 0x03, 0x04, 0x05}},
        {"Command: a four-bit system instance travels in a whole byte",
         [] {
             const N2KParameter_s pairs[] = {{8, 9}};
             return GroupFunctionCommand(60928, pairs);
         },
         126208, {0x01, 0x00, 0xEE, 0x00, 0xF8, 0x01, 0x08, 0x09}},
        {"Command: an installation description as a length-prefixed text",
         [] {
             // The text is prefixed by a length of 4 + 2 = 6 and a byte 0x01, then the four
             // letters.
             const N2KParameter_s pairs[] = {{2, 0, "Helm"}};
             return GroupFunctionCommand(126998, pairs);
         },
         126208, WithText({0x01, 0x16, 0xF0, 0x01, 0xF8, 0x01, 0x02, 0x06, 0x01}, "Helm")},
        {"Command: an empty text keeps its two header bytes",
         [] {
             // The empty text still carries its prefix of length 2 and byte 0x01.
             const N2KParameter_s pairs[] = {{1, 0, ""}};
             return GroupFunctionCommand(126998, pairs);
         },
         126208, {0x01, 0x16, 0xF0, 0x01, 0xF8, 0x01, 0x01, 0x02, 0x01}},
        {"Write Fields: select the fluid instance 1, write 2",
         [] {
             const N2KParameter_s select[] = {{1, 1}};
             const N2KParameter_s write[] = {{1, 2}};
             return WriteFieldsCommand(127505, select, write);
         },
         126208, {0x05, 0x11, 0xF2, 0x01, 0xFF, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02}},
        {"Acknowledge of three parameters: the last nibble is ones",
         [] {
             // Error codes are packed two per byte, low nibble first: 0,0 gives 0x00, and the lone
             // 3 gives 0xF3 with the unused high nibble all ones.
             const uint8_t errors[] = {0, 0, 3};
             return GroupFunctionAcknowledge(60928, 0, errors);
         },
         126208, {0x02, 0x00, 0xEE, 0x00, 0x00, 0x03, 0x00, 0xF3}},
        {"Acknowledge of one parameter is padded to a frame",
         [] {
             // A single code gives 0xF0, and one 0xFF pads the payload to eight bytes.
             const uint8_t errors[] = {0};
             return GroupFunctionAcknowledge(60928, 0, errors);
         },
         126208, {0x02, 0x00, 0xEE, 0x00, 0x00, 0x01, 0xF0, 0xFF}},
        {"Acknowledge refusing the PGN itself",
         [] {
             // The third argument 1 lands in the byte after the PGN, before the count 2.
             const uint8_t errors[] = {0xF, 0xF};
             return GroupFunctionAcknowledge(126998, 1, errors);
         },
         126208, {0x02, 0x16, 0xF0, 0x01, 0x01, 0x02, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        const N2KComposer composer = c.compose();
        EXPECT_TRUE(composer.Ok()) << c.name << ": " << N2KComposeErrorText(composer.Error());
        EXPECT_EQ(composer.Pgn(), c.pgn) << c.name;
        EXPECT_EQ(composer.Data(), c.bytes) << c.name;
    }
}

TEST(GroupFunction, AParameterThatDoesNotFitItsFieldIsRefused)
{
    struct Case {
        const char* name;
        uint32_t pgn;
        N2KParameter_s parameter;
        N2KComposeError_e error;
    };
    // 254 characters plus the two prefix bytes would need a length of 256, more than one byte
    // holds.
    const std::string tooLong(254, 'x');
    const Case cases[] = {
        {"a value wider than the byte of a three-bit field", 60928, {3, 256}, N2KComposeError_e::DoesNotFit},
        {"a field the PGN does not have", 60928, {11, 0}, N2KComposeError_e::NoFixedPlace},
        {"field number 0", 60928, {0, 0}, N2KComposeError_e::NoFixedPlace},
        {"a PGN without definition", 12345, {1, 0}, N2KComposeError_e::NoFixedPlace},
        {"a text past its length byte", 126998, {1, 0, tooLong}, N2KComposeError_e::DoesNotFit},
        {"a PGN past 24 bits", 0x1000000, {1, 0}, N2KComposeError_e::DoesNotFit},
    };
    for (const Case& c : cases) {
        // {&c.parameter, 1} passes the row's one parameter as a span.
        EXPECT_EQ(GroupFunctionCommand(c.pgn, {&c.parameter, 1}).Error(), c.error) << c.name;
        EXPECT_EQ(WriteFieldsCommand(c.pgn, {}, {&c.parameter, 1}).Error(), c.error) << c.name;
    }
}

}  // namespace
