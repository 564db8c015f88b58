/*
 * Renders one NMEA 2000 message as lines of the detailed view by walking its PGN definition with a
 * single bit cursor. DecodeN2KToTree writes the header lines, then passes each field to
 * DecodeField, which reads it with the field's data dictionary row, appends one line and moves the
 * cursor past the field. Repeated groups run as a small state machine inside that loop: a counted
 * group reads its pass count once through ReadRepeatCount, and a group marked to repeat to the end
 * restarts until the data is used up. Bit fields consult BitFieldChecksNotAvailable, whose list is
 * built on first use from the repository table.
 */
#include "protocol/n2k_decode.h"

#include "protocol/field_value.h"
#include "protocol/value_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The encoding byte that marks a length-prefixed text as 8-bit characters; any other value leaves
// the field's value blank.
constexpr uint8_t kTextEncodingAscii = 1;
// A group whose countField holds this value repeats to the end of the data instead of reading a
// count.
constexpr uint32_t kRepeatToEnd = 255;

size_t ReadableBytes(const N2KMsgView_s& msg)
{
    // A view without a data buffer has no readable bytes, whatever its length says.
    return msg.data ? N2KReadableLength(msg.length) : 0;
}

// A bit field or an integer of the row's size at bitOffset; false, with nothing read, when it
// reaches past the data. The check applies to bit fields only: integers always get theirs.
bool ExtractNumber(const N2KMsgView_s& msg, const DataDictEntry_s& row, unsigned bitOffset, bool checkNotAvailable,
                   FieldValue& value)
{
    const size_t readable = ReadableBytes(msg);
    if (IsBitKind(row.basicKind)) {
        // The sum is taken in 64 bits so a large offset cannot wrap; e.g. with 3 readable bytes a
        // 4-bit field fits at offset 20 (it ends at bit 24) but not at offset 21.
        if (static_cast<uint64_t>(bitOffset) + row.bitSize > readable * 8)
            return false;
        ExtractBits(value, row.bitSize, msg.data, readable, bitOffset, checkNotAvailable);
    } else {
        // Integers are checked by whole bytes, starting at the byte that holds bitOffset.
        if (!FitsInData(readable, bitOffset / 8, row.byteSize))
            return false;
        ExtractBytes(value, &row, msg.data, readable, row.byteSize, bitOffset);
    }
    return true;
}

// Appends the text up to its first zero byte.
void AppendText(std::string& line, const std::string& text)
{
    line.append(text.c_str(), std::strlen(text.c_str()));
}

// Orders (pgn, field) pairs by PGN, then by field index, so the flagged list can be sorted and
// binary-searched.
struct FieldKey {
    uint32_t pgn;
    unsigned fieldIndex;
    bool operator<(const FieldKey& o) const { return pgn != o.pgn ? pgn < o.pgn : fieldIndex < o.fieldIndex; }
};

void AddRepeatHeader(CDecodeTreeWriter& writer, std::string& line, unsigned pass)
{
    line.assign("---- Repeat Section #");
    AppendDecimal(line, pass);
    writer.AddLine(line);
}

void AddHeaderLines(CDecodeTreeWriter& writer, std::string& line, const N2KMsgView_s& msg, const PGNDef_s& def)
{
    char text[48];
    // 48 characters hold this format even with a full-width int and eight hex digits, so n is the
    // count actually written.
    const int n = std::snprintf(text, sizeof text, "NMEA 2000 PGN: %6d (0x%05X)", static_cast<int>(msg.pgn), msg.pgn);
    writer.AddRootLine(std::string_view(text, static_cast<size_t>(n)));
    line.assign("Name: ");
    line.append(def.name ? def.name : "");
    line.push_back(' ');
    writer.AddLine(line);
    line.assign("Source = ");
    AppendDecimal(line, msg.source);
    line.append(", Destination = ");
    AppendDecimal(line, msg.destination);
    writer.AddLine(line);
    line.assign("Priority = ");
    AppendDecimal(line, msg.priority);
    line.append(", Length = ");
    AppendDecimal(line, msg.length);
    writer.AddLine(line);
    line.assign("Number Of Fields = ");
    // Only the low byte of fieldCount is the field count; the decoder masks it the same way
    // wherever it counts fields.
    AppendDecimal(line, def.fieldCount & 0xFF);
    writer.AddLine(line);
}


// The line of one field, built in a buffer the caller keeps for the whole decode.
bool DecodeField(const N2KMsgView_s& msg, const N2KFieldDef_s& field, CDecodeTreeWriter& writer, unsigned& bitCursor,
                 std::string& line)
{
    const DataDictEntry_s& row = DataDictionary[field.ddRow];
    const size_t readable = ReadableBytes(msg);
    const size_t firstByte = bitCursor / 8;
    // Lines number fields from 1, while the definition counts them from 0.
    const unsigned number = static_cast<unsigned>(field.fieldIndex) + 1;

    line.assign("Field ");
    AppendDecimal(line, number);
    line.append(": ");
    line.append(field.name ? field.name : "");
    line.append(" = ");

    // inData turns false only when the data is too short for the field; a placeholder or a blank
    // value still counts as read.
    bool inData = true;
    auto notAvailable = [&] {
        line.append(FieldStatusText(FS_NOT_AVAILABLE));
        inData = false;
    };

    // A special field gets a placeholder only and leaves the cursor where it was.
    if (field.special) {
        line.append("[Special Field Decode Required]");
    } else if (row.basicKind == kKindFixedText) {
        if (FitsInData(readable, firstByte, field.byteSize))
            AppendText(line, AsciiFieldText(msg.data + firstByte, field.byteSize));
        else
            notAvailable();
        // The cursor moves past the field's full size whether or not its text was readable.
        bitCursor += field.byteSize * 8u;
    } else if (row.basicKind == kKindLengthPrefixedText) {
        // The length byte counts itself and the encoding byte that follows it.
        const unsigned length = firstByte < readable ? msg.data[firstByte] : 0;
        // Example: length byte 5 with encoding byte 1 shows the 3 characters after those two bytes
        // and moves the cursor 40 bits; a length below 2 or another encoding leaves the value
        // blank but still counts as read.
        if (firstByte >= readable || !FitsInData(readable, firstByte, length))
            notAvailable();
        else if (length >= 2 && msg.data[firstByte + 1] == kTextEncodingAscii)
            AppendText(line, AsciiFieldText(msg.data + firstByte + 2, length - 2));
        // An unreadable length byte counts as 0, which leaves the cursor in place.
        bitCursor += length * 8u;
    } else {
        // A reserved field, or a row with no size, replaces the whole line, dropping the field's
        // name and the " = ".
        if (field.ddRow == kDDRowReserved || (row.bitSize == 0 && row.byteSize == 0)) {
            line.assign("Field ");
            AppendDecimal(line, number);
            line.append(": Reserved field");
        } else if (field.ddRow == kDDRowBinaryBitField) {
            // Shown by its name only.
        } else if (IsBitKind(row.basicKind) || IsIntegerKind(row.basicKind)) {
            // The per-PGN flag is consulted only for bit kinds.
            const bool check = IsBitKind(row.basicKind) && BitFieldChecksNotAvailable(msg.pgn, field.fieldIndex);
            FieldValue value;
            if (ExtractNumber(msg, row, bitCursor, check, value))
                AppendFormattedFieldValue(line, value, &row, true);
            else
                notAvailable();
        } else if (row.basicKind == kKindFloat32 || row.basicKind == kKindFloat64) {
            // A float's size comes from its basic kind, not from the field, and it is read from
            // the whole byte that holds the cursor.
            const unsigned size = BasicKindTable[row.basicKind].byteSize;
            if (FitsInData(readable, firstByte, size))
                line.append(FloatFieldText(msg.data + firstByte, size, &row, true));
            else
                notAvailable();
        } else {
            line.append("[Unsupported Field Type]");
        }
        // Other fields advance by byteSize when it is set, else by bitSize; e.g. byteSize 2 moves
        // 16 bits, while byteSize 0 with bitSize 3 moves 3.
        bitCursor += field.byteSize != 0 ? field.byteSize * 8u : field.bitSize;
    }
    writer.AddLine(line);
    return inData;
}

}  // namespace

// The few flagged pairs are gathered once, so that no decode scans the repository table for each
// bit field.
bool BitFieldChecksNotAvailable(uint32_t pgn, unsigned fieldIndex)
{
    // A function-local static, initialised once on the first call even with several threads, and
    // sorted so that each lookup is a binary search.
    static const std::vector<FieldKey> flagged = [] {
        std::vector<FieldKey> keys;
        for (const RepoMapping_s& row : RepoMappingTable) {
            int32_t firstRow = -1;
            int32_t rowCount = 0;
            // Only the first row of each (PGN, field) pair is judged, so a pair listed more than
            // once is added at most once; the lookup's result is tested first, so firstRow -1 is
            // never used as an index.
            if (FindRepositoryMapping(row.pgn, row.fieldIndex, firstRow, rowCount) != 0 ||
                &RepoMappingTable[firstRow] != &row)
                continue;
            if (row.checkNotAvailable != 0)
                keys.push_back({row.pgn, row.fieldIndex});
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }();
    return std::binary_search(flagged.begin(), flagged.end(), FieldKey{pgn, fieldIndex});
}

bool ReadRepeatCount(const N2KMsgView_s& msg, const PGNDef_s& def, const N2KFieldDef_s& groupStart,
                     uint64_t& count)
{
    // count stays 0 on every early return.
    count = 0;
    if (groupStart.countField >= (def.fieldCount & 0xFF) || !def.fields)
        return false;
    const N2KFieldDef_s& countField = def.fields[groupStart.countField];
    if (countField.bitOffset < 0)
        return false;
    const DataDictEntry_s& row = DataDictionary[countField.ddRow];
    // A count field that is neither kKindBits nor an integer gives true with count 0, which
    // DecodeN2KToTree treats as an empty group.
    if (row.basicKind != kKindBits && !IsIntegerKind(row.basicKind))
        return true;
    FieldValue value;
    // Read with the not-available check on, but the number in value.value is taken whatever status
    // the check leaves.
    if (!ExtractNumber(msg, row, static_cast<unsigned>(countField.bitOffset), true, value))
        return false;
    count = static_cast<uint64_t>(value.value);
    return true;
}

bool DecodeN2KField(const N2KMsgView_s& msg, const N2KFieldDef_s& field, CDecodeTreeWriter& writer,
                    unsigned& bitCursor)
{
    // Each call gets a fresh line buffer, whereas the whole-message decode reuses one buffer.
    std::string line;
    return DecodeField(msg, field, writer, bitCursor, line);
}

bool DecodeN2KToTree(CDecodeTreeWriter& writer, const N2KMsgView_s& msg)
{
    // BeginDecode runs before the lookup, so a PGN with no definition still starts a decode that
    // then gets no lines.
    writer.BeginDecode();
    const PGNDef_s* def = FindPGNDef(msg.pgn);
    if (!def)
        return false;

    std::string line;
    line.reserve(96);
    AddHeaderLines(writer, line, msg, *def);
    const unsigned fieldCount = def->fieldCount & 0xFF;

    unsigned cursor = 0;
    // end is counted in bits, like the cursor it is compared with before every field.
    const unsigned end = static_cast<unsigned>(ReadableBytes(msg)) * 8;
    // A definition without fields decodes as true, with its header lines only.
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
        // A group opens at the first field with a nonzero groupSize reached outside a group; each
        // later pass restarts at that field without opening the group again.
        if (group == Group::None && field.groupSize != 0) {
            if (field.countField == kRepeatToEnd) {
                if (cursor >= end)
                    return false;
                group = Group::ToTheEnd;
            } else {
                if (!ReadRepeatCount(msg, *def, field, passes))
                    return false;
                // A count of 0 or 255 ends the decode here as complete, before any line of the
                // group.
                if (passes == 0 || passes == 255)
                    return true;
                group = Group::Counted;
            }
            first = i;
            pass = 1;
            passStart = cursor;
            AddRepeatHeader(writer, line, pass);
        }
        // Running out of data between fields fails the decode, inside a group too.
        if (cursor >= end)
            return false;
        if (!DecodeField(msg, field, writer, cursor, line))
            return false;
        ++i;

        switch (group) {
        // A to-the-end group spans every field from its first to the definition's last, and
        // repeats while data remains.
        case Group::ToTheEnd:
            if (i < fieldCount)
                continue;
            if (cursor >= end)
                return true;
            break;
        case Group::Counted:
            // A counted group spans groupSize fields, cut at the definition's end; e.g. passes 3
            // gives sections #1 to #3 and returns true after the third, with no field after the
            // group decoded.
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
        // The next pass is measured from here, then restarts at the group's first field under a
        // new section header.
        passStart = cursor;
        ++pass;
        i = first;
        AddRepeatHeader(writer, line, pass);
    }
}
