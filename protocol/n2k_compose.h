// Writes the data of an NMEA 2000 message from the same PGN table the decoder reads, its reverse:
// a field lands at its definition's bit offset, little-endian at any bit offset and length, and
// reads back through the decoder as it was written. What the table places only by reference
// (fields behind a variable one, the body of a group function) is appended one piece after the
// other.
//
// How Set writes a number, and the values a field keeps for "not available", "out of range" and
// "reserved" (the decoder reads them as such, so Set never writes them):
// - a bit field, 1 to 64 bits: the whole number, unsigned and unscaled. Every value is a value,
//   except in the bit fields where the table has the decoder check them: there all ones is "not
//   available" and all ones less one "out of range".
// - an integer field of 1 to 8 bytes: the number in the data dictionary's resolution (its
//   exponent and multiplier), unsigned, or signed in two's complement. Its three largest values
//   are kept: for an unsigned field all ones ("not available"), all ones less one and less two;
//   for a signed field the largest positive number (all ones but the top bit), less one and less
//   two. All ones in a signed field is -1.
// - a float32 or float64 field: the IEEE number itself, unscaled; a number that is not finite
//   reads "not available".
// - any other field (a text, reserved bits, a binary field, one the decoder has no reading of)
//   holds no number.
// A field nobody wrote holds all ones, which the decoder reads as "not available" (a bit field it
// does not check, as its largest value), but a signed integer field nobody wrote holds its largest
// positive number, its "not available". Reserved bits read ones. SetRaw and the appending writes
// put down the bits they are given, the kept values among them.
//
// Nothing is written past the largest message (kN2KComposeCapacity bytes), and a value that does
// not fit is refused, never cut. The first refusal is kept: every later write does nothing, and
// Error() names it, so a chain of writes is checked once at its end.
#pragma once

#include "zcomms_messages.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

struct PGNDef_s;
struct N2KFieldDef_s;

// The data of the longest message a gateway carries (a fast packet).
inline constexpr std::size_t kN2KComposeCapacity = 223;

enum class N2KComposeError_e : uint8_t {
    None,
    NoDefinition,  // the PGN has no definition with fields
    NoSuchField,
    NoFixedPlace,  // the field's place or size is not fixed, so it cannot be set in place
    NotInGroup,    // the field belongs to no repeated group
    WrongKind,     // a text written to a field that holds none, or a number to one that holds none
    DoesNotFit,    // the value is outside its field's range, one the field keeps, or not a number
    NoRoom,        // the data would grow past kN2KComposeCapacity
};

const char* N2KComposeErrorText(N2KComposeError_e error);

class N2KComposer {
public:
    // The PGN's fixed part (every field before the first repeated group or variable field), every
    // field "not available".
    explicit N2KComposer(uint32_t pgn);
    // No data yet: a message written piece after piece from its first byte.
    static N2KComposer Empty(uint32_t pgn);

    // Fields by their index in the PGN's definition (from 0). A value is in the units of the data
    // dictionary, rounded to the field's resolution; one outside the field's range or on a value
    // the field keeps is refused (DoesNotFit), and so is a number for a field that holds none
    // (WrongKind).
    N2KComposer& Set(unsigned field, double value);
    // The field's bits as given, any value its width holds: a signed number in two's complement,
    // the kept values too.
    N2KComposer& SetRaw(unsigned field, uint64_t raw);
    // A fixed-length text field of 8-bit characters, padded with 0xFF.
    N2KComposer& SetText(unsigned field, std::string_view text);
    // Field `field` of repetition `repeat` of its repeated group; the data grows to hold the whole
    // repetition, and the fields not set in it, or in the repetitions before it, read "not
    // available".
    N2KComposer& SetInGroup(unsigned field, unsigned repeat, double value);
    N2KComposer& SetRawInGroup(unsigned field, unsigned repeat, uint64_t raw);

    // At the end of the data written so far; the bytes it adds read ones where it writes nothing.
    N2KComposer& Append(unsigned bits, uint64_t raw);
    // Bits that read "not available", or reserved bits.
    N2KComposer& AppendOnes(unsigned bits);
    // A text led by its length byte (the text and the two header bytes) and the encoding byte 1
    // (8-bit characters), at a whole byte.
    N2KComposer& AppendLengthPrefixedText(std::string_view text);
    // Field `field` of the definition, when it is a length-prefixed text, as above.
    N2KComposer& AppendText(unsigned field, std::string_view text);
    // The value of field `fieldNumber` (counted from 1) of another PGN, as a group function carries
    // it: in the field's size rounded up to whole bytes.
    N2KComposer& AppendParameter(uint32_t pgn, unsigned fieldNumber, uint64_t value);
    // The same for a length-prefixed text field of that PGN.
    N2KComposer& AppendTextParameter(uint32_t pgn, unsigned fieldNumber, std::string_view text);
    // A field FindFieldDef found, as above: `text` when it is a length-prefixed text, `value` when
    // it is not. A null field has no fixed place.
    N2KComposer& AppendParameter(const N2KFieldDef_s* field, uint64_t value, std::string_view text);
    // Ones up to `bytes` bytes of data, when it is shorter.
    N2KComposer& PadTo(std::size_t bytes);

    N2KComposeError_e Error() const { return m_error; }
    bool Ok() const { return m_error == N2KComposeError_e::None; }
    const std::vector<uint8_t>& Data() const { return m_data; }
    uint32_t Pgn() const { return m_pgn; }
    // The message at the table's priority from source to destination (addressed PGNs only).
    N2KMsg_s Message(uint8_t source, uint8_t destination = 255, uint32_t timeStamp = 0) const;

private:
    struct Unplaced {};
    N2KComposer(uint32_t pgn, Unplaced);

    const N2KFieldDef_s* Field(unsigned field);
    bool Fail(N2KComposeError_e error);
    bool Grow(std::size_t bitEnd);
    bool GrowPlaced(std::size_t bitEnd);
    void MarkNotAvailable(std::size_t fromByte, std::size_t toByte);
    void Write(std::size_t bitOffset, unsigned bits, uint64_t raw);
    bool Encode(const N2KFieldDef_s& f, double value, uint64_t& raw);
    bool PlaceInGroup(unsigned field, unsigned repeat, std::size_t& bitOffset, unsigned& bits);
    N2KComposer& AppendFieldValue(const N2KFieldDef_s* field, uint64_t value);

    uint32_t m_pgn;
    const PGNDef_s* m_def;
    std::vector<uint8_t> m_data;
    std::size_t m_bitEnd = 0;  // where Append writes
    N2KComposeError_e m_error = N2KComposeError_e::None;
};

// The table's default priority of the PGN; 6 for a PGN the table does not hold.
uint8_t TablePriority(uint32_t pgn);
