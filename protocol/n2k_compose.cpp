/*
 * Builds the data of an NMEA 2000 message field by field from a PGN's table definition, then packs
 * it into a message record. Setters write a field at its fixed place, or at its place in one pass
 * of a repeated group; appenders add values after the current end bit. New bytes are filled with
 * ones, and signed whole-byte fields among them get their top bit cleared, so unset fields read
 * "not available". The first failure is kept and turns every later call into a no-op, so one Ok()
 * check after a chain of calls is enough.
 */
#include "protocol/n2k_compose.h"

#include "protocol/n2k_decode.h"
#include "protocol/n2k_field_place.h"
#include "protocol/n2k_tables.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Written as the second byte of every length-prefixed text, after its length byte.
constexpr uint8_t kEightBitText = 1;
// The length byte counts itself and the byte after it, so 253 characters give 255, the most a byte
// holds.
constexpr std::size_t kLengthPrefixedTextMax = 253;

// Message() copies the whole data into one message.
static_assert(kN2KComposeCapacity <= ZCOMMS_N2K_DATA_CAPACITY);

// The priority of a PGN the table does not hold.
constexpr uint8_t kUnlistedPriority = 6;

uint32_t KindOf(const N2KFieldDef_s& f)
{
    return DataDictionary[f.ddRow].basicKind;
}

// How a field holds a number, as the decoder reads it.
enum class Number_e { None, Bits, Unsigned, Signed, Float };

// Special fields, reserved rows, binary bit-field rows and integer rows with neither a bit nor a
// byte size give None, as do text and other kinds; Encode then refuses them as WrongKind.
Number_e NumberOf(const N2KFieldDef_s& f)
{
    const DataDictEntry_s& dd = DataDictionary[f.ddRow];
    if (f.special || f.ddRow == kDDRowReserved || f.ddRow == kDDRowBinaryBitField)
        return Number_e::None;
    if (IsBitKind(dd.basicKind) || IsIntegerKind(dd.basicKind)) {
        if (dd.bitSize == 0 && dd.byteSize == 0)
            return Number_e::None;
        if (IsBitKind(dd.basicKind))
            return Number_e::Bits;
        return BasicKindTable[dd.basicKind].kindClass == kKindClassSigned ? Number_e::Signed : Number_e::Unsigned;
    }
    if (dd.basicKind == kKindFloat32 || dd.basicKind == kKindFloat64)
        return Number_e::Float;
    return Number_e::None;
}

// Exact up to 10^22.
double PowerOfTen(int decades)
{
    double power = 1;
    for (int i = 0; i < decades; ++i)
        power *= 10;
    return power;
}

// The value in units of the field's resolution, as the decoder scales it back.
double InResolution(const DataDictEntry_s& dd, double value)
{
    // Example: with exponent -2 and multiplier 1, 12.345 becomes 1234.5 and rounds, half away from
    // zero, to 1235. A multiplier of 4 would then divide by 4, and one of -4 would multiply by 4.
    double scaled = dd.exponent < 0 ? value * PowerOfTen(-dd.exponent) : value / PowerOfTen(dd.exponent);
    if (dd.multiplier > 1)
        scaled /= dd.multiplier;
    else if (dd.multiplier < -1)
        scaled *= -dd.multiplier;
    return std::round(scaled);
}

// Both powers of two are exact doubles. The range tests against them come before each cast,
// because converting a double outside the target integer's range is undefined.
constexpr double kTwoTo63 = 9223372036854775808.0;
constexpr double kTwoTo64 = 18446744073709551616.0;

// Whole, between 0 and `highest`.
bool UnsignedValue(double whole, uint64_t highest, uint64_t& raw)
{
    if (!(whole >= 0 && whole < kTwoTo64))
        return false;
    raw = static_cast<uint64_t>(whole);
    return raw <= highest;
}

// Whole, from the most negative number of `bits` bits to the largest positive one less three, in
// two's complement.
bool SignedValue(double whole, unsigned bits, uint64_t& raw)
{
    if (!(whole >= -kTwoTo63 && whole < kTwoTo63))
        return false;
    const auto value = static_cast<int64_t>(whole);
    const int64_t largest = static_cast<int64_t>(RawMaximum(bits - 1));
    const int64_t lowest = -largest - 1;
    // For 8 bits, largest is 127 and lowest is -128, so -128 to 124 pass; -1 is then masked to
    // 0xFF.
    if (value < lowest || value > largest - 3)
        return false;
    raw = static_cast<uint64_t>(value) & RawMaximum(bits);
    return true;
}

// Bits the repeated group starting at `first` takes once; 0 when a field of it has no fixed place
// or size.
std::size_t GroupStride(const PGNDef_s& def, unsigned first)
{
    std::size_t stride = 0;
    // The group's fields are the groupSize entries from first on. A stride of 0 makes callers
    // refuse to place or mark the group.
    for (unsigned i = first; i < first + def.fields[first].groupSize; ++i) {
        if (FieldBits(def.fields[i]) == 0 || def.fields[i].bitOffset < 0)
            return 0;
        stride += FieldBits(def.fields[i]);
    }
    return stride;
}

}  // namespace

const char* N2KComposeErrorText(N2KComposeError_e error)
{
    switch (error) {
    case N2KComposeError_e::None: return "no error";
    case N2KComposeError_e::NoDefinition: return "the PGN has no definition with fields";
    case N2KComposeError_e::NoSuchField: return "the PGN has no such field";
    case N2KComposeError_e::NoFixedPlace: return "the field has no fixed place or size";
    case N2KComposeError_e::NotInGroup: return "the field is not in a repeated group";
    case N2KComposeError_e::WrongKind: return "the field does not hold that kind of value";
    case N2KComposeError_e::DoesNotFit: return "the value does not fit its field";
    case N2KComposeError_e::NoRoom: return "the message would grow past its largest size";
    }
    return "unknown error";
}

uint8_t TablePriority(uint32_t pgn)
{
    const PGNDef_s* def = FindPGNDef(pgn);
    return def ? def->priority : kUnlistedPriority;
}

// The data stays empty. A PGN missing from the table, or one without fields, fails with
// NoDefinition.
N2KComposer::N2KComposer(uint32_t pgn, Unplaced) : m_pgn(pgn), m_def(FindPGNDef(pgn))
{
    if (m_def == nullptr || m_def->fields == nullptr || m_def->fieldCount == 0)
        Fail(N2KComposeError_e::NoDefinition);
}

N2KComposer::N2KComposer(uint32_t pgn) : N2KComposer(pgn, Unplaced{})
{
    if (!Ok())
        return;
    // Sizes the data to the end of the furthest fixed field before the first repeated group or
    // unplaced field. Example: fields at bits 0 (8 bits) and 8 (16 bits) give 24 bits, so three
    // 0xFF bytes, and appends then start at bit 24.
    std::size_t bits = 0;
    for (uint32_t i = 0; i < m_def->fieldCount; ++i) {
        const N2KFieldDef_s& f = m_def->fields[i];
        if (f.groupSize != 0 || f.bitOffset < 0 || FieldBits(f) == 0)
            break;
        bits = std::max(bits, static_cast<std::size_t>(f.bitOffset) + FieldBits(f));
    }
    GrowPlaced(bits);
}

N2KComposer N2KComposer::Empty(uint32_t pgn)
{
    return N2KComposer(pgn, Unplaced{});
}

bool N2KComposer::Fail(N2KComposeError_e error)
{
    // Only the first error is kept, and the false result lets callers write return Fail(...).
    if (Ok())
        m_error = error;
    return false;
}

const N2KFieldDef_s* N2KComposer::Field(unsigned field)
{
    if (!Ok())
        return nullptr;
    if (field >= m_def->fieldCount) {
        Fail(N2KComposeError_e::NoSuchField);
        return nullptr;
    }
    return &m_def->fields[field];
}

bool N2KComposer::Grow(std::size_t bitEnd)
{
    // Bits round up to whole bytes, so 13 bits need 2. The end bit only moves forward, so a write
    // inside the data never pulls Append back.
    const std::size_t bytes = (bitEnd + 7) / 8;
    if (bytes > kN2KComposeCapacity)
        return Fail(N2KComposeError_e::NoRoom);
    if (bytes > m_data.size())
        m_data.resize(bytes, 0xFF);
    m_bitEnd = std::max(m_bitEnd, bitEnd);
    return true;
}

// Grows the data for a write at a field's place: the fields the new bytes hold read "not
// available".
bool N2KComposer::GrowPlaced(std::size_t bitEnd)
{
    const std::size_t before = m_data.size();
    if (!Grow(bitEnd))
        return false;
    // Only the bytes this call added are marked, so fields already written keep their values.
    MarkNotAvailable(before, m_data.size());
    return true;
}

// New bytes are all ones, which is "not available" for every field but a signed integer: there it
// is -1, so its top bit is cleared. Integer fields start and end on whole bytes.
void N2KComposer::MarkNotAvailable(std::size_t fromByte, std::size_t toByte)
{
    const auto mark = [&](std::size_t bitOffset, const N2KFieldDef_s& f) {
        const unsigned bits = FieldBits(f);
        // Only whole-byte signed fields whose bytes are all new are marked. The last byte is the
        // most significant, so a 16-bit field at bit 8 gets bytes 1 and 2 as FF 7F, which reads as
        // 0x7FFF.
        if (NumberOf(f) != Number_e::Signed || bits == 0 || bits % 8 != 0 || bitOffset % 8 != 0)
            return;
        const std::size_t first = bitOffset / 8;
        const std::size_t end = first + bits / 8;
        if (first >= fromByte && end <= toByte)
            m_data[end - 1] &= 0x7F;
    };
    for (unsigned i = 0; i < m_def->fieldCount; ++i) {
        const N2KFieldDef_s& f = m_def->fields[i];
        // Fields after the first one without a fixed offset have no place to mark.
        if (f.bitOffset < 0)
            return;
        if (f.groupSize == 0) {
            mark(static_cast<std::size_t>(f.bitOffset), f);
            continue;
        }
        // A repeated group runs to the last field of the PGN.
        const std::size_t stride = GroupStride(*m_def, i);
        if (stride == 0 || i + f.groupSize > m_def->fieldCount)
            return;
        const auto head = static_cast<std::size_t>(f.bitOffset);
        // Whole passes lying before the new bytes are skipped. Example: with the group at bit 16,
        // a stride of 24 and new bytes from byte 5 (bit 40), one pass is skipped and marking
        // starts at bit 40.
        const std::size_t skipped = fromByte * 8 > head ? (fromByte * 8 - head) / stride : 0;
        for (std::size_t start = head + skipped * stride; start < toByte * 8; start += stride)
            for (unsigned g = i; g < i + f.groupSize; ++g)
                mark(start + static_cast<std::size_t>(m_def->fields[g].bitOffset - f.bitOffset), m_def->fields[g]);
        return;
    }
}

void N2KComposer::Write(std::size_t bitOffset, unsigned bits, uint64_t raw)
{
    // Bit i of raw goes to bit (bitOffset + i) % 8 of byte (bitOffset + i) / 8, least significant
    // first, and the bytes must already exist. Example: offset 4, 8 bits and 0xAB put B in the
    // high half of byte 0 and A in the low half of byte 1.
    for (unsigned i = 0; i < bits; ++i) {
        const std::size_t bit = bitOffset + i;
        const auto mask = static_cast<uint8_t>(1u << (bit % 8));
        if ((raw >> i) & 1)
            m_data[bit / 8] |= mask;
        else
            m_data[bit / 8] &= static_cast<uint8_t>(~mask);
    }
}

bool N2KComposer::Encode(const N2KFieldDef_s& f, double value, uint64_t& raw)
{
    // The value must be finite, and the field must be 1 to 64 bits wide and of a number kind.
    const Number_e number = NumberOf(f);
    if (number == Number_e::None)
        return Fail(N2KComposeError_e::WrongKind);
    const unsigned bits = FieldBits(f);
    if (bits == 0 || bits > 64)
        return Fail(N2KComposeError_e::NoFixedPlace);
    if (!std::isfinite(value))
        return Fail(N2KComposeError_e::DoesNotFit);
    bool fits = false;
    switch (number) {
    case Number_e::Float:
        if (bits == 32) {
            // A double beyond float's range fails instead of becoming infinity.
            fits = std::fabs(value) <= std::numeric_limits<float>::max();
            raw = fits ? std::bit_cast<uint32_t>(static_cast<float>(value)) : 0;
        } else if (bits == 64) {
            fits = true;
            raw = std::bit_cast<uint64_t>(value);
        } else {
            return Fail(N2KComposeError_e::WrongKind);
        }
        break;
    case Number_e::Bits: {
        const uint64_t all = RawMaximum(bits);
        // Bit fields take any value, or all but the top two when the table reserves them. An
        // unsigned integer leaves its top three raw values free, so an 8-bit one holds at most 252
        // units of its resolution.
        if (!BitFieldChecksNotAvailable(m_pgn, f.fieldIndex))
            fits = UnsignedValue(std::round(value), all, raw);
        else
            fits = all >= 2 && UnsignedValue(std::round(value), all - 2, raw);
        break;
    }
    case Number_e::Unsigned:
        fits = UnsignedValue(InResolution(DataDictionary[f.ddRow], value), RawMaximum(bits) - 3, raw);
        break;
    case Number_e::Signed:
        fits = SignedValue(InResolution(DataDictionary[f.ddRow], value), bits, raw);
        break;
    case Number_e::None:
        break;
    }
    return fits || Fail(N2KComposeError_e::DoesNotFit);
}

N2KComposer& N2KComposer::Set(unsigned field, double value)
{
    uint64_t raw = 0;
    if (const N2KFieldDef_s* f = Field(field); f != nullptr && Encode(*f, value, raw))
        SetRaw(field, raw);
    return *this;
}

N2KComposer& N2KComposer::SetRaw(unsigned field, uint64_t raw)
{
    const N2KFieldDef_s* f = Field(field);
    if (f == nullptr)
        return *this;
    // No scaling or reserved-value check happens here beyond FieldMaximum. The data grows to the
    // field's end before the write.
    const auto place = FieldPlaceOf(*f);
    if (!place)
        Fail(N2KComposeError_e::NoFixedPlace);
    else if (raw > FieldMaximum(*place))
        Fail(N2KComposeError_e::DoesNotFit);
    else if (GrowPlaced(std::size_t{place->bitOffset} + place->bitCount))
        Write(place->bitOffset, place->bitCount, raw);
    return *this;
}

N2KComposer& N2KComposer::SetText(unsigned field, std::string_view text)
{
    const N2KFieldDef_s* f = Field(field);
    if (f == nullptr)
        return *this;
    if (f->bitOffset < 0 || f->byteSize == 0 || f->byteSize == 255 || f->bitOffset % 8 != 0)
        Fail(N2KComposeError_e::NoFixedPlace);
    else if (KindOf(*f) != kKindFixedText)
        Fail(N2KComposeError_e::WrongKind);
    else if (text.size() > f->byteSize)
        Fail(N2KComposeError_e::DoesNotFit);
    else if (const auto start = static_cast<std::size_t>(f->bitOffset) / 8; GrowPlaced((start + f->byteSize) * 8)) {
        // Unused bytes after a shorter text stay 0xFF: in 8 bytes, "ABC" writes 'A', 'B', 'C' and
        // five 0xFF.
        std::fill_n(m_data.begin() + static_cast<std::ptrdiff_t>(start), f->byteSize, uint8_t{0xFF});
        std::copy(text.begin(), text.end(), m_data.begin() + static_cast<std::ptrdiff_t>(start));
    }
    return *this;
}

bool N2KComposer::PlaceInGroup(unsigned field, unsigned repeat, std::size_t& bitOffset, unsigned& bits)
{
    const N2KFieldDef_s* f = Field(field);
    if (f == nullptr)
        return false;
    // Walks back from the field itself to the nearest group head; if that group does not reach the
    // field, or no head exists, the result is NotInGroup. Example: with the head at bit 16, a
    // stride of 24, the field at bit 24 and repeat 2, the field lands at bit 72 and the data grows
    // to bit 88.
    for (unsigned first = field + 1; first-- > 0;) {
        const N2KFieldDef_s& head = m_def->fields[first];
        if (head.groupSize == 0)
            continue;
        if (field >= first + head.groupSize || first + head.groupSize > m_def->fieldCount)
            break;
        const std::size_t stride = GroupStride(*m_def, first);
        if (stride == 0)
            return Fail(N2KComposeError_e::NoFixedPlace);
        bits = FieldBits(*f);
        if (bits > 64)
            return Fail(N2KComposeError_e::NoFixedPlace);
        // repeat is bounded only by Grow's capacity check. Earlier passes not yet in the data are
        // new bytes too, so they get marked.
        const std::size_t groupStart = static_cast<std::size_t>(head.bitOffset) + std::size_t{repeat} * stride;
        bitOffset = static_cast<std::size_t>(f->bitOffset) + std::size_t{repeat} * stride;
        // Room for the whole repetition, so that the fields not set in it read "not available".
        return GrowPlaced(groupStart + stride);
    }
    return Fail(N2KComposeError_e::NotInGroup);
}

N2KComposer& N2KComposer::SetInGroup(unsigned field, unsigned repeat, double value)
{
    uint64_t raw = 0;
    if (const N2KFieldDef_s* f = Field(field); f != nullptr && Encode(*f, value, raw))
        SetRawInGroup(field, repeat, raw);
    return *this;
}

N2KComposer& N2KComposer::SetRawInGroup(unsigned field, unsigned repeat, uint64_t raw)
{
    const N2KFieldDef_s* f = Field(field);
    if (f == nullptr)
        return *this;
    if (raw > RawMaximum(FieldBits(*f))) {
        Fail(N2KComposeError_e::DoesNotFit);
        return *this;
    }
    std::size_t bitOffset = 0;
    unsigned bits = 0;
    if (PlaceInGroup(field, repeat, bitOffset, bits))
        Write(bitOffset, bits, raw);
    return *this;
}

N2KComposer& N2KComposer::Append(unsigned bits, uint64_t raw)
{
    if (!Ok())
        return *this;
    if (bits > 64 || raw > RawMaximum(bits)) {
        Fail(N2KComposeError_e::DoesNotFit);
        return *this;
    }
    // The end bit need not fall on a byte. Grow, not GrowPlaced, adds the bytes, so no field
    // marking is applied to them.
    const std::size_t at = m_bitEnd;
    if (Grow(at + bits))
        Write(at, bits, raw);
    return *this;
}

N2KComposer& N2KComposer::AppendOnes(unsigned bits)
{
    // Writes nothing: the ones come from Grow's 0xFF fill, and the end bit moves past them.
    if (Ok())
        Grow(m_bitEnd + bits);
    return *this;
}

N2KComposer& N2KComposer::AppendLengthPrefixedText(std::string_view text)
{
    if (!Ok())
        return *this;
    if (text.size() > kLengthPrefixedTextMax) {
        Fail(N2KComposeError_e::DoesNotFit);
        return *this;
    }
    // Starts at the next whole byte. Example: with the end at bit 13, "AB" goes to bytes 2 to 5 as
    // 4, 1, 'A', 'B', and the end moves to bit 48; an empty text gives just 2, 1.
    const std::size_t at = (m_bitEnd + 7) / 8;
    if (!Grow((at + 2 + text.size()) * 8))
        return *this;
    m_data[at] = static_cast<uint8_t>(text.size() + 2);
    m_data[at + 1] = kEightBitText;
    std::copy(text.begin(), text.end(), m_data.begin() + static_cast<std::ptrdiff_t>(at + 2));
    return *this;
}

N2KComposer& N2KComposer::AppendText(unsigned field, std::string_view text)
{
    if (const N2KFieldDef_s* f = Field(field); f != nullptr) {
        // Only the field's kind is used: the text goes at the end, not at the field's place.
        if (KindOf(*f) != kKindLengthPrefixedText)
            Fail(N2KComposeError_e::WrongKind);
        else
            AppendLengthPrefixedText(text);
    }
    return *this;
}

N2KComposer& N2KComposer::AppendParameter(uint32_t pgn, unsigned fieldNumber, uint64_t value)
{
    // Looks the field up in the given PGN's definition. A field that is not found fails as
    // NoFixedPlace through AppendFieldValue, whereas AppendTextParameter reports NoSuchField.
    return AppendFieldValue(FindFieldDef(pgn, fieldNumber), value);
}

N2KComposer& N2KComposer::AppendTextParameter(uint32_t pgn, unsigned fieldNumber, std::string_view text)
{
    if (!Ok())
        return *this;
    const N2KFieldDef_s* f = FindFieldDef(pgn, fieldNumber);
    if (f == nullptr)
        Fail(N2KComposeError_e::NoSuchField);
    else if (KindOf(*f) != kKindLengthPrefixedText)
        Fail(N2KComposeError_e::WrongKind);
    else
        AppendLengthPrefixedText(text);
    return *this;
}

N2KComposer& N2KComposer::AppendParameter(const N2KFieldDef_s* field, uint64_t value, std::string_view text)
{
    // Length-prefixed text fields take text and ignore value; every other field, or a null one,
    // takes value.
    if (field != nullptr && KindOf(*field) == kKindLengthPrefixedText)
        return AppendLengthPrefixedText(text);
    return AppendFieldValue(field, value);
}

N2KComposer& N2KComposer::AppendFieldValue(const N2KFieldDef_s* field, uint64_t value)
{
    if (!Ok())
        return *this;
    const auto place = field != nullptr ? FieldPlaceOf(*field) : std::nullopt;
    if (!place)
        Fail(N2KComposeError_e::NoFixedPlace);
    else
        Append((place->bitCount + 7) / 8 * 8, value);
    return *this;
}

N2KComposer& N2KComposer::PadTo(std::size_t bytes)
{
    // Only grows, with 0xFF bytes, and moves the end bit to the new size.
    if (Ok() && bytes > m_data.size())
        Grow(bytes * 8);
    return *this;
}

N2KMsg_s N2KComposer::Message(uint8_t source, uint8_t destination, uint32_t timeStamp) const
{
    N2KMsg_s msg{};
    msg.timeStamp = timeStamp;
    msg.pgn = m_pgn;
    // The error state is not consulted here; whatever data was built is copied as it stands, with
    // its length in whole bytes.
    msg.priority = m_def != nullptr ? m_def->priority : kUnlistedPriority;
    msg.source = source;
    msg.destination = destination;
    msg.length = static_cast<uint32_t>(m_data.size());
    std::copy(m_data.begin(), m_data.end(), msg.data);
    return msg;
}
