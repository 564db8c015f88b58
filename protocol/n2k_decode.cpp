#include "n2k_decode.h"

#include "field_value.h"
#include "value_format.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kKindLengthPrefixedText = 1;
constexpr uint32_t kKindFixedText = 3;
constexpr uint32_t kKindFloat32 = 4;
constexpr uint32_t kKindFloat64 = 5;
constexpr uint32_t kKindBits = 7;
constexpr uint32_t kKindBitsZeroNull = 8;
constexpr uint32_t kKindFirstInteger = 9;
constexpr uint32_t kKindLastInteger = 17;
constexpr uint8_t kTextEncodingAscii = 1;
constexpr uint32_t kRepeatToEnd = 255;

size_t ReadableBytes(const N2KMsgView_s& msg)
{
    return msg.data ? N2KReadableLength(msg.length) : 0;
}

bool FitsInData(size_t readable, size_t firstByte, size_t byteCount)
{
    return firstByte <= readable && byteCount <= readable - firstByte;
}

// Appends the text up to its first zero byte.
void AppendText(std::string& line, const std::string& text)
{
    line.append(text.c_str(), std::strlen(text.c_str()));
}

bool NotAvailableCheck(uint32_t pgn, unsigned fieldIndex)
{
    int32_t firstRow = -1;
    int32_t rowCount = 0;
    if (FindRepositoryMapping(pgn, fieldIndex, firstRow, rowCount) != 0)
        return false;
    const RepoMapping_s* row = GetRepositoryMapping(static_cast<unsigned>(firstRow));
    return row && row->checkNotAvailable != 0;
}

void AddRepeatHeader(CDecodeTreeWriter& writer, unsigned pass)
{
    char text[40];
    const int n = std::snprintf(text, sizeof text, "---- Repeat Section #%u", pass);
    writer.AddLine(std::string_view(text, static_cast<size_t>(n)));
}

void AddHeaderLines(CDecodeTreeWriter& writer, const N2KMsgView_s& msg, const PGNDef_s& def)
{
    char text[64];
    int n = std::snprintf(text, sizeof text, "NMEA 2000 PGN: %6d (0x%05X)", static_cast<int>(msg.pgn), msg.pgn);
    writer.AddRootLine(std::string_view(text, static_cast<size_t>(n)));
    std::string name("Name: ");
    name.append(def.name ? def.name : "");
    name.push_back(' ');
    writer.AddLine(name);
    n = std::snprintf(text, sizeof text, "Source = %u, Destination = %u", msg.source, msg.destination);
    writer.AddLine(std::string_view(text, static_cast<size_t>(n)));
    n = std::snprintf(text, sizeof text, "Priority = %u, Length = %u", msg.priority, msg.length);
    writer.AddLine(std::string_view(text, static_cast<size_t>(n)));
    n = std::snprintf(text, sizeof text, "Number Of Fields = %u", def.fieldCount & 0xFF);
    writer.AddLine(std::string_view(text, static_cast<size_t>(n)));
}

}  // namespace

bool ReadRepeatCount(const N2KMsgView_s& msg, const PGNDef_s& def, const N2KFieldDef_s& groupStart,
                     uint64_t& count)
{
    count = 0;
    if (groupStart.countField >= (def.fieldCount & 0xFF) || !def.fields)
        return false;
    const N2KFieldDef_s& countField = def.fields[groupStart.countField];
    if (countField.bitOffset < 0)
        return false;
    const unsigned offset = static_cast<unsigned>(countField.bitOffset);
    const DataDictEntry_s& row = DataDictionary[countField.ddRow];
    const size_t readable = ReadableBytes(msg);
    FieldValue value;
    if (row.basicKind == kKindBits) {
        if (static_cast<uint64_t>(offset) + row.bitSize > readable * 8)
            return false;
        ExtractBits(value, row.bitSize, msg.data, readable, offset, true);
    } else if (row.basicKind >= kKindFirstInteger && row.basicKind <= kKindLastInteger) {
        if (!FitsInData(readable, offset / 8, row.byteSize))
            return false;
        ExtractBytes(value, &row, msg.data, readable, row.byteSize, offset);
    } else {
        return true;
    }
    count = static_cast<uint64_t>(value.value);
    return true;
}

bool DecodeN2KField(const N2KMsgView_s& msg, const N2KFieldDef_s& field, CDecodeTreeWriter& writer,
                    unsigned& bitCursor)
{
    const DataDictEntry_s& row = DataDictionary[field.ddRow];
    const size_t readable = ReadableBytes(msg);
    const size_t firstByte = bitCursor / 8;
    const unsigned number = static_cast<unsigned>(field.fieldIndex) + 1;

    std::string line;
    line.reserve(64);
    line.append("Field ");
    line.append(std::to_string(number));
    line.append(": ");
    line.append(field.name ? field.name : "");
    line.append(" = ");

    bool inData = true;
    auto notAvailable = [&] {
        line.append(FieldStatusText(FS_NOT_AVAILABLE));
        inData = false;
    };

    if (field.special) {
        line.append("[Special Field Decode Required]");
    } else if (row.basicKind == kKindFixedText) {
        if (FitsInData(readable, firstByte, field.byteSize))
            AppendText(line, AsciiFieldText(msg.data + firstByte, field.byteSize));
        else
            notAvailable();
        bitCursor += field.byteSize * 8u;
    } else if (row.basicKind == kKindLengthPrefixedText) {
        // The length byte counts itself and the encoding byte that follows it.
        const unsigned length = firstByte < readable ? msg.data[firstByte] : 0;
        if (firstByte >= readable || !FitsInData(readable, firstByte, length))
            notAvailable();
        else if (length >= 2 && msg.data[firstByte + 1] == kTextEncodingAscii)
            AppendText(line, AsciiFieldText(msg.data + firstByte + 2, length - 2));
        bitCursor += length * 8u;
    } else {
        if (field.ddRow == kDDRowReserved || (row.bitSize == 0 && row.byteSize == 0)) {
            line.assign("Field ");
            line.append(std::to_string(number));
            line.append(": Reserved field");
        } else if (field.ddRow == kDDRowBinaryBitField) {
        } else if (row.basicKind == kKindBits || row.basicKind == kKindBitsZeroNull) {
            if (static_cast<uint64_t>(bitCursor) + row.bitSize > readable * 8) {
                notAvailable();
            } else {
                FieldValue value;
                ExtractBits(value, row.bitSize, msg.data, readable, bitCursor,
                            NotAvailableCheck(msg.pgn, field.fieldIndex));
                line.append(FormatFieldValue(value, &row, true));
            }
        } else if (row.basicKind >= kKindFirstInteger && row.basicKind <= kKindLastInteger) {
            if (!FitsInData(readable, firstByte, row.byteSize)) {
                notAvailable();
            } else {
                FieldValue value;
                ExtractBytes(value, &row, msg.data, readable, row.byteSize, bitCursor);
                line.append(FormatFieldValue(value, &row, true));
            }
        } else if (row.basicKind == kKindFloat32 || row.basicKind == kKindFloat64) {
            const unsigned size = BasicKindTable[row.basicKind].byteSize;
            if (FitsInData(readable, firstByte, size))
                line.append(FloatFieldText(msg.data + firstByte, size, &row, true));
            else
                notAvailable();
        } else {
            line.append("[Unsupported Field Type]");
        }
        bitCursor += field.byteSize != 0 ? field.byteSize * 8u : field.bitSize;
    }
    writer.AddLine(line);
    return inData;
}

bool DecodeN2KToTree(CDecodeTreeWriter& writer, const N2KMsgView_s& msg)
{
    writer.BeginDecode();
    const PGNDef_s* def = FindPGNDef(msg.pgn);
    if (!def)
        return false;

    AddHeaderLines(writer, msg, *def);
    const unsigned fieldCount = def->fieldCount & 0xFF;

    unsigned cursor = 0;
    const unsigned end = static_cast<unsigned>(ReadableBytes(msg)) * 8;
    if (fieldCount == 0 || !def->fields)
        return true;

    enum class Group { None, Counted, ToTheEnd } group = Group::None;
    unsigned first = 0;       // first field of the group
    uint64_t passes = 0;      // of a counted group
    unsigned pass = 0;
    unsigned passStart = 0;   // cursor at the start of the current pass

    unsigned i = 0;
    for (;;) {
        const N2KFieldDef_s& field = def->fields[i];
        if (group == Group::None && field.groupSize != 0) {
            if (field.countField == kRepeatToEnd) {
                if (cursor >= end)
                    return false;
                group = Group::ToTheEnd;
            } else {
                if (!ReadRepeatCount(msg, *def, field, passes))
                    return false;
                if (passes == 0 || passes == 255)
                    return true;
                group = Group::Counted;
            }
            first = i;
            pass = 1;
            passStart = cursor;
            AddRepeatHeader(writer, pass);
        }
        if (cursor >= end)
            return false;
        if (!DecodeN2KField(msg, field, writer, cursor))
            return false;
        ++i;

        switch (group) {
        case Group::ToTheEnd:
            if (i < fieldCount)
                continue;
            if (cursor >= end)
                return true;
            break;
        case Group::Counted:
            if (i < first + def->fields[first].groupSize && i < fieldCount)
                continue;
            if (pass >= passes)
                return true;
            break;
        case Group::None:
            if (i < fieldCount)
                continue;
            return true;
        }
        // A pass that read nothing would repeat without end.
        if (cursor == passStart)
            return false;
        passStart = cursor;
        ++pass;
        i = first;
        AddRepeatHeader(writer, pass);
    }
}
