/*
 * Fills the data bytes of one NMEA 2000 message field by field from the PGN definition looked up
 * in the constructor, then copies them into a message. The constructor sizes the buffer to the
 * fixed part and fills it with 0xFF. Every setter finds the field's definition through Field,
 * turns a physical value into a raw integer in Scaled when needed, and writes it bit by bit with
 * WriteBits, which grows the buffer with 0xFF as writes pass its end. Group setters shift the
 * field by the repeat number times the stride found by GroupStride.
 */
#include "tools/simulator/n2k_composer.h"

#include "protocol/n2k_tables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sim {

unsigned FieldBits(const N2KFieldDef_s& f)
{
    // Sizes come as whole bytes or as bits; a byteSize of 255, or a zero byteSize with a bitSize
    // of 255, marks a variable size and gives 0. A 2-byte field gives 16 bits.
    if (f.byteSize == 255 || (f.byteSize == 0 && f.bitSize == 255))
        return 0;
    return f.byteSize != 0 ? f.byteSize * 8u : f.bitSize;
}

N2KComposer::N2KComposer(uint32_t pgn) : m_pgn(pgn), m_def(FindPGNDef(pgn))
{
    if (!m_def || !m_def->fields)
        throw std::invalid_argument("no definition for PGN " + std::to_string(pgn));
    // The fixed part: every field before the first repeated group or variable-sized field.
    unsigned bits = 0;
    // The largest end bit seen so far sets the size, so fields listed out of offset order still
    // count. A 6-bit field at offset 2 ends at bit 8, which is one byte.
    for (uint32_t i = 0; i < m_def->fieldCount; ++i) {
        const N2KFieldDef_s& f = m_def->fields[i];
        if (f.groupSize != 0 || f.bitOffset < 0 || FieldBits(f) == 0)
            break;
        bits = std::max(bits, static_cast<unsigned>(f.bitOffset) + FieldBits(f));
    }
    // Rounds up to whole bytes; 0xFF makes every field that is never set read "not available".
    m_data.assign((bits + 7) / 8, 0xFF);
}

const N2KFieldDef_s& N2KComposer::Field(unsigned field) const
{
    if (field >= m_def->fieldCount)
        throw std::out_of_range("PGN " + std::to_string(m_pgn) + " has no field " + std::to_string(field));
    return m_def->fields[field];
}

uint8_t TablePriority(uint32_t pgn)
{
    const PGNDef_s* def = FindPGNDef(pgn);
    return def ? def->priority : 6;
}

void N2KComposer::WriteBits(unsigned bitOffset, unsigned bits, uint64_t raw)
{
    // Bit n lives in byte n/8 at position n%8, and raw's least significant bit goes first. Writing
    // 3 bits of raw 5 at offset 6 sets bit 6 and clears bit 7 of byte 0, then sets bit 0 of byte
    // 1.
    const size_t needed = (bitOffset + bits + 7) / 8;
    if (needed > m_data.size())
        m_data.resize(needed, 0xFF);
    for (unsigned i = 0; i < bits; ++i) {
        const unsigned bit = bitOffset + i;
        const auto mask = static_cast<uint8_t>(1u << (bit % 8));
        if ((raw >> i) & 1)
            m_data[bit / 8] |= mask;
        else
            m_data[bit / 8] &= static_cast<uint8_t>(~mask);
    }
}

uint64_t N2KComposer::Scaled(const N2KFieldDef_s& f, double value) const
{
    // The resolution is 10 to the exponent, multiplied by a multiplier above 1 or divided by the
    // size of one below -1; multipliers of -1, 0 and 1 leave it as it is.
    const DataDictEntry_s& dd = DataDictionary[f.ddRow];
    double resolution = std::pow(10.0, dd.exponent);
    if (dd.multiplier > 1)
        resolution *= dd.multiplier;
    else if (dd.multiplier < -1)
        resolution /= -dd.multiplier;
    const unsigned bits = FieldBits(f);
    const bool isSigned = BasicKindTable[dd.basicKind].kindClass == kKindClassSigned;
    // The top values of a field mean "not available", "out of range" and "reserved".
    const double high = isSigned ? std::ldexp(1.0, static_cast<int>(bits) - 1) - 4 : std::ldexp(1.0, static_cast<int>(bits)) - 4;
    const double low = isSigned ? -std::ldexp(1.0, static_cast<int>(bits) - 1) : 0;
    const double raw = std::clamp(std::round(value / resolution), low, high);
    // A negative raw value passes through int64_t, so its two's-complement bits are kept;
    // WriteBits keeps only the field's low bits, so -1 in 8 bits is written as 0xFF.
    return static_cast<uint64_t>(static_cast<int64_t>(raw));
}

N2KComposer& N2KComposer::Set(unsigned field, double value)
{
    const N2KFieldDef_s& f = Field(field);
    return SetRaw(field, Scaled(f, value));
}

N2KComposer& N2KComposer::SetRaw(unsigned field, uint64_t raw)
{
    const N2KFieldDef_s& f = Field(field);
    // These are the same tests the constructor uses to end the fixed part.
    if (f.bitOffset < 0 || FieldBits(f) == 0)
        throw std::invalid_argument("field " + std::to_string(field) + " has no fixed place");
    WriteBits(static_cast<unsigned>(f.bitOffset), FieldBits(f), raw);
    return *this;
}

N2KComposer& N2KComposer::SetText(unsigned field, std::string_view text)
{
    const N2KFieldDef_s& f = Field(field);
    // Text needs a whole-byte start and a fixed byte length; bytes past the text get 0xFF, and
    // text longer than byteSize is cut.
    if (f.bitOffset < 0 || f.byteSize == 0 || f.byteSize == 255 || f.bitOffset % 8 != 0)
        throw std::invalid_argument("field " + std::to_string(field) + " is not a fixed text");
    const size_t start = static_cast<size_t>(f.bitOffset) / 8;
    if (start + f.byteSize > m_data.size())
        m_data.resize(start + f.byteSize, 0xFF);
    for (size_t i = 0; i < f.byteSize; ++i)
        m_data[start + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0xFF;
    return *this;
}

unsigned N2KComposer::GroupStride(unsigned field, unsigned& firstField) const
{
    // Walks back from field itself towards 0; the form first-- > 0 lets first reach 0 without
    // wrapping. The nearest field that starts a group decides: if that group ends before field,
    // field belongs to no group. The stride is the sum of the member widths, so a group of an
    // 8-bit and a 16-bit field has a stride of 24.
    for (unsigned first = field + 1; first-- > 0;) {
        const N2KFieldDef_s& f = Field(first);
        if (f.groupSize == 0)
            continue;
        if (field >= first + f.groupSize)
            break;
        unsigned stride = 0;
        for (unsigned i = first; i < first + f.groupSize; ++i)
            stride += FieldBits(Field(i));
        firstField = first;
        return stride;
    }
    throw std::invalid_argument("field " + std::to_string(field) + " is not in a repeated group");
}

N2KComposer& N2KComposer::SetInGroup(unsigned field, unsigned repeat, double value)
{
    return SetRawInGroup(field, repeat, Scaled(Field(field), value));
}

N2KComposer& N2KComposer::SetRawInGroup(unsigned field, unsigned repeat, uint64_t raw)
{
    unsigned first = 0;
    const unsigned stride = GroupStride(field, first);
    const N2KFieldDef_s& f = Field(field);
    if (f.bitOffset < 0 || FieldBits(f) == 0)
        throw std::invalid_argument("field " + std::to_string(field) + " has no fixed place");
    // Make room for the whole repetition, so that the fields not set read "not available".
    const unsigned groupStart = static_cast<unsigned>(Field(first).bitOffset) + repeat * stride;
    const size_t needed = (groupStart + stride + 7) / 8;
    if (needed > m_data.size())
        m_data.resize(needed, 0xFF);
    // f.bitOffset is the field's place in the first repetition; each later repetition lies stride
    // bits further on.
    WriteBits(static_cast<unsigned>(f.bitOffset) + repeat * stride, FieldBits(f), raw);
    return *this;
}

N2KMsg_s N2KComposer::Message(uint8_t source, uint8_t destination, uint32_t timeStamp) const
{
    N2KMsg_s msg{};
    msg.timeStamp = timeStamp;
    msg.pgn = m_pgn;
    // The priority comes from the table; the composer offers no way to change it.
    msg.priority = m_def->priority;
    msg.source = source;
    msg.destination = destination;
    // Bytes beyond the cap are left out of the message.
    msg.length = static_cast<uint32_t>(std::min<size_t>(m_data.size(), ZCOMMS_N2K_DATA_CAPACITY - 1));
    std::memcpy(msg.data, m_data.data(), msg.length);
    return msg;
}

}  // namespace sim
