/*
 * Decodes one NMEA 0183 sentence into the tree writer. DecodeN183ToTree copies and splits the
 * sentence and looks up its definition and variant. AddN183Header then writes the root and three
 * summary lines, AddN183Fields writes one line per described field, and a checksum error line
 * comes last. Without a definition no line follows BeginDecode. UnarmourSixBit and AisSixBitValue
 * unpack six-bit armoured payload text into bytes.
 */
#include "protocol/n183_decode.h"

#include "protocol/value_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

bool HasFormatter(const N183SentenceDef_s& row, const char* formatter)
{
    return std::strcmp(row.key + kN183KeyFormatterOffset, formatter) == 0;
}

// Of the rows sharing def's formatter, the one whose discriminator field holds its value (MWV
// "R" relative, "T" theoretical); def itself when the sentence names none of them.
const N183SentenceDef_s* ChooseVariant(const N183SentenceDef_s* def, const N183Fields_s& fields)
{
    // 255 marks a row without a discriminator; a value that is missing, empty or longer than one
    // character also keeps def.
    if (!def || def->discriminatorField == 255)
        return def;
    const char* value = N183FieldText(fields, def->discriminatorField);
    if (!value || value[0] == '\0' || value[1] != '\0')
        return def;
    const char* formatter = def->key + kN183KeyFormatterOffset;
    const N183SentenceDef_s* first = N183SentenceTableHeader.rows;
    const N183SentenceDef_s* end = first + N183SentenceTableHeader.rowCount;
    const N183SentenceDef_s* row = def;
    // Steps back to the first row with the same formatter, then scans forward through the run of
    // such rows, so this relies on rows sharing a formatter lying next to each other in the table.
    while (row != first && HasFormatter(row[-1], formatter))
        --row;
    for (; row != end && HasFormatter(*row, formatter); ++row) {
        if (row->discriminatorField == def->discriminatorField && row->discriminatorValue == value[0])
            return row;
    }
    return def;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The line that ends the decode of a sentence whose checksum does not match its text: a receiver
// that splices two sentences keeps the checksum of the second, and the fields alone look valid.
// Empty for a sentence without a checksum and for one whose checksum matches.
std::string ChecksumErrorLine(std::string_view sentence)
{
    const size_t star = sentence.find('*');
    if (star == std::string_view::npos)
        return {};
    uint8_t sum = 0;
    // The XOR covers every character after the first, up to the '*', so the leading '$' or '!' is
    // left out.
    for (size_t i = 1; i < star; ++i)
        sum = static_cast<uint8_t>(sum ^ static_cast<uint8_t>(sentence[i]));
    std::string_view received = sentence.substr(star + 1, 2);
    // At most two characters after '*' are taken, cut at a line end: "*4\r\n" gives received "4",
    // which fails the size test and yields an error line; nothing after '*' shows as "none".
    received = received.substr(0, received.find_first_of("\r\n"));
    if (received.size() == 2 && HexDigit(received[0]) >= 0 && HexDigit(received[1]) >= 0 &&
        HexDigit(received[0]) * 16 + HexDigit(received[1]) == sum)
        return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string line = "Checksum Error: received ";
    line += received.empty() ? std::string_view("none") : received;
    line += ", computed ";
    line += kHex[sum >> 4];
    line += kHex[sum & 0x0F];
    return line;
}

}  // namespace

bool DecodeN183ToTree(CDecodeTreeWriter& writer, const N183MsgView_s& view)
{
    writer.BeginDecode();

    N183Msg_s copy{};
    CopySentence(view, copy);
    // The checksum is computed on the copy, bounded by strnlen so that text without a NUL stops at
    // copy.length.
    const std::string checksumError = ChecksumErrorLine({copy.text, ::strnlen(copy.text, copy.length)});
    N183MsgView_s split;
    MakeSentenceView(copy, split);
    N183Fields_s fields;
    SplitSentence(split, fields);

    const std::string_view text(copy.text, copy.length);
    // A sentence starting "$PQMV" returns true with nothing written after BeginDecode.
    if (text.starts_with("$PQMV"))
        return true;
    if (text.starts_with("!PQMVB")) {
        // The maker's payload is unpacked but not shown: what it carries is not decoded here.
        if (const char* payload = N183FieldText(fields, 2)) {
            uint8_t bytes[kSixBitBufferSize];
            unsigned count = 0;
            UnarmourSixBit(payload, bytes, count);
        }
        return false;
    }

    const N183SentenceDef_s* def = ChooseVariant(FindSentenceDef(split.text + fields.formatterOffset), fields);
    size_t length = 0;
    // Original Length is measured on the caller's view, up to its first NUL or its whole capacity,
    // not on the copy.
    if (view.text) {
        const void* end = std::memchr(view.text, '\0', view.capacity);
        length = end ? static_cast<size_t>(static_cast<const char*>(end) - view.text) : view.capacity;
    }
    AddN183Header(writer, fields, def, static_cast<int>(length));
    AddN183Fields(split, fields, def, writer);
    // Gated on def, so the checksum line only ever follows the header lines.
    if (def && !checksumError.empty())
        writer.AddLine(checksumError);
    return true;
}

void AddN183Header(CDecodeTreeWriter& writer, const N183Fields_s& fields, const N183SentenceDef_s* def,
                   int sentenceLength)
{
    if (!def)
        return;
    std::string line = "NMEA 0183 Sentence: ";
    line += fields.talker;
    line += ' ';
    line += def->key + kN183KeyFormatterOffset;
    line += " (";
    line += def->name;
    line += ')';
    writer.AddRootLine(line);

    line = "Number of Fields = ";
    AppendDecimal(line, fields.fieldCount);
    writer.AddLine(line);

    line = "Original Length = ";
    AppendDecimal(line, sentenceLength);
    writer.AddLine(line);

    line = "Description = ";
    line += def->description;
    writer.AddLine(line);
}

void AddN183Fields(const N183MsgView_s& split, const N183Fields_s& fields, const N183SentenceDef_s* def,
                   CDecodeTreeWriter& writer)
{
    if (!def || def->descriptorCount == 0 || !def->descriptors || !split.text)
        return;
    const N183FieldDef_s* descriptors = def->descriptors;
    const unsigned descriptorCount = def->descriptorCount;

    unsigned f0 = 0;          // first descriptor to try
    unsigned groupSize = 0;   // of the group in progress; 0 for none
    unsigned offset = 0;      // fields the group's passes so far have added
    unsigned groupStart = 0;  // field where the current pass starts
    unsigned passesLeft = 0;
    unsigned section = 0;
    bool headerPending = false;
    std::string line;

    for (unsigned d = 0; d < fields.fieldCount; ++d) {
        unsigned k = f0;
        while (k < descriptorCount && descriptors[k].fieldNumber + offset != d)
            ++k;
        // A field that no descriptor matches gets no line.
        if (k >= descriptorCount)
            continue;
        const N183FieldDef_s& descriptor = descriptors[k];

        // A group's descriptors are reused on each pass by raising offset. Example: group
        // descriptors for fields 3 and 4, groupSize 2, maxRepeats 4, 9 fields: passes = min(6 / 2,
        // 4) = 3; fields 3, 5 and 7 open Repeat Sections 1, 2 and 3, and after field 8 f0 moves
        // past both descriptors and offset returns to 0.
        if (groupSize == 0 && descriptor.groupSize != 0) {
            groupSize = descriptor.groupSize;
            passesLeft = std::min<unsigned>((fields.fieldCount - descriptor.fieldNumber) / groupSize,
                                            descriptor.maxRepeats);
            offset = 0;
            groupStart = descriptor.fieldNumber;
            section = 1;
            headerPending = true;
        }
        if (passesLeft != 0) {
            if (d == groupStart)
                headerPending = true;
            if (d == groupStart + groupSize - 1) {
                offset += groupSize;
                groupStart += groupSize;
                if (--passesLeft == 0) {
                    f0 += groupSize;
                    groupSize = 0;
                    offset = 0;
                }
            }
        } else {
            ++f0;
        }

        if (headerPending) {
            line = "---- Repeat Section #";
            AppendDecimal(line, section++);
            writer.AddLine(line);
            headerPending = false;
        }

        const char* text = split.text + fields.fieldStarts[d];
        line = "Field ";
        AppendDecimal(line, d);
        line += ": ";
        line += descriptor.label;
        line += " = ";
        line += *text ? text : "EMPTY - NO DATA";
        writer.AddLine(line);
    }
}

// Four six-bit characters fill three bytes. state counts the characters taken in the current group
// of four, and count counts only completed bytes, so the high bits of a partial byte stay in out
// uncounted. Example: 4 characters give count 3; 5 give count 3 with out[3] partly filled.
int UnarmourSixBit(const char* armoured, uint8_t (&out)[kSixBitBufferSize], unsigned& count)
{
    count = 0;
    unsigned state = 0;
    size_t at = 0;
    for (unsigned processed = 0; armoured[processed] != '\0';) {
        const uint8_t v = AisSixBitValue(armoured[processed]);
        switch (state) {
        case 0:
            out[at] = static_cast<uint8_t>(v << 2);
            state = 1;
            break;
        case 1:
            out[at] |= static_cast<uint8_t>(v >> 4);
            ++count;
            out[++at] = static_cast<uint8_t>(v << 4);
            state = 2;
            break;
        case 2:
            out[at] |= static_cast<uint8_t>(v >> 2);
            ++count;
            out[++at] = static_cast<uint8_t>(v << 6);
            state = 3;
            break;
        default:
            out[at++] |= v;
            ++count;
            state = 0;
            break;
        }
        // Reading stops after ZCOMMS_N183_TEXT_CAPACITY characters even if the text goes on,
        // returning kSixBitBufferFull.
        if (++processed == ZCOMMS_N183_TEXT_CAPACITY)
            return kSixBitBufferFull;
    }
    return 0;
}

uint8_t AisSixBitValue(char c)
{
    const uint8_t byte = static_cast<uint8_t>(c);
    // Example: '0' (0x30) gives 0, 'W' (0x57) gives 39, '`' (0x60) gives 40 and 'w' (0x77) gives
    // 63.
    return static_cast<uint8_t>(byte >= 0x60 ? byte - 56 : byte - 48);
}
