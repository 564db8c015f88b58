/*
 * Turns the tables read from the sources into the text of generated files: a .cpp of constant
 * arrays and a header of their row counts, once for the protocol tables and once for the name
 * tables. Row joins the cells of one row with ", ", and CString quotes each text cell. TableWriter
 * appends to a string it only refers to, so that string must outlive it. Each array is written by
 * Begin, then Add for each row, then End, in that order. Both write functions return the .cpp
 * first and the counts header second.
 */
#include "tools/n2k_tables/n2k_writer.h"

#include <cctype>
#include <cstdio>

namespace tablegen {

namespace {

// Every generated file, both the .cpp files and the count headers, starts with this note.
constexpr const char* kGeneratedNote =
    "// Generated from protocol/data/ by tools/n2k_tables (README, \"NMEA 2000 tables\"): edit the data, "
    "not this file.\n";

// Joins the cells of one row: numbers as they are, texts already quoted.
class Row {
public:
    // Numeric fields of every width, including uint8_t and int8_t, land on this overload and print
    // as decimal digits rather than as characters; a negative multiplier prints with its minus
    // sign.
    Row& operator<<(long long number)
    {
        Separate();
        m_text += std::to_string(number);
        return *this;
    }
    Row& operator<<(const std::string& cell)
    {
        Separate();
        m_text += cell;
        return *this;
    }
    const std::string& Str() const { return m_text; }

private:
    // Every cell adds at least one character, since a number has digits and CString gives at least
    // the two quotes, so an empty text means no cell has been written yet.
    void Separate()
    {
        if (!m_text.empty())
            m_text += ", ";
    }
    std::string m_text;
};

class TableWriter {
public:
    explicit TableWriter(std::string& out) : m_out(out) {}

    // For example, Begin("PGNDef_s", "PGNDefTable", "kPGNDefCount") writes "const PGNDef_s
    // PGNDefTable[kPGNDefCount] = {". The bound is the name of a constant from the counts header,
    // not a number. The row counter restarts at 0 for each array.
    void Begin(std::string_view type, std::string_view name, std::string_view count)
    {
        m_out += "\nconst ";
        m_out += type;
        m_out += ' ';
        m_out += name;
        m_out += '[';
        m_out += count;
        m_out += "] = {\n";
        m_row = 0;
    }
    // numbered: a comment with the row's index leads the row.
    void Add(const Row& row, bool numbered)
    {
        m_out += "    ";
        if (numbered)
            m_out += "/* " + std::to_string(m_row) + " */ ";
        m_out += "{" + row.Str() + "},\n";
        ++m_row;
    }
    void End() { m_out += "};\n"; }

private:
    std::string& m_out;
    size_t m_row = 0;
};

// For example, ("uint32_t", "kPGNDefCount", 3) gives "inline constexpr uint32_t kPGNDefCount =
// 3;".
std::string CountLine(std::string_view type, std::string_view name, size_t value)
{
    return "inline constexpr " + std::string(type) + " " + std::string(name) + " = " + std::to_string(value) +
           ";\n";
}

// WriteNameTable picks one of these two overloads by the element type of the vector it is given.
Row NameRow(const FunctionName& f)
{
    return Row() << f.deviceClass << f.function << CString(f.name);
}

Row NameRow(const CodeName& r)
{
    return Row() << r.code << CString(r.name);
}

// Name tables are written without the index comments that the protocol tables carry.
template <typename Rows>
void WriteNameTable(TableWriter& writer, std::string_view type, std::string_view name, std::string_view count,
                    const Rows& rows)
{
    writer.Begin(type, name, count);
    for (const auto& row : rows)
        writer.Add(NameRow(row), false);
    writer.End();
}

}  // namespace

// C++ lets a \x escape take in every hex digit that follows it. So after each escape, when the
// next character is itself a hex digit, the literal is closed and reopened, and the compiler joins
// the two adjacent literals. For example, byte 0xB0 followed by 'C' gives "\xB0" "C" rather than
// "\xB0C". A quote or backslash is written with a backslash in front of it.
std::string CString(std::string_view text)
{
    std::string out = "\"";
    bool afterHexEscape = false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (afterHexEscape && std::isxdigit(static_cast<unsigned char>(c)))
            out += "\" \"";
        afterHexEscape = false;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            // %02X always gives two uppercase digits, so escape holds the four characters plus the
            // terminating zero.
            std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(byte));
            out += escape;
            afterHexEscape = true;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::vector<GeneratedFile> WriteN2KTables(const N2KTables& t)
{
    std::string cpp = kGeneratedNote;
    cpp += "// The constant NMEA 2000 tables declared in n2k_tables.h, one row per line.\n";
    cpp += "#include \"protocol/n2k_tables.h\"\n";
    cpp += "\nconst uint32_t PGNRangeMasks[3] = {0x03FFFFFF, 0x03FFFF00, 0x03FF0000};\n";
    TableWriter writer(cpp);

    // The field table is written before the PGN table, whose rows point into it.
    writer.Begin("N2KFieldDef_s", "N2KFieldDefTable", "kN2KFieldDefCount");
    for (const FieldRow& f : t.fields) {
        // fieldIndex goes into both the first and the tenth cell of the row.
        writer.Add(Row() << f.fieldIndex << f.bitSize << f.byteSize << f.bitOffset << f.ddRow << f.countField
                         << f.groupSize << f.special << f.pgn << f.fieldIndex << CString(f.name),
                   true);
    }
    writer.End();

    writer.Begin("PGNDef_s", "PGNDefTable", "kPGNDefCount");
    for (size_t i = 0; i < t.pgns.size(); ++i) {
        const PgnRow& p = t.pgns[i];
        // A firstField of -1 means the PGN has no fields and gives nullptr; 12, for example, gives
        // "&N2KFieldDefTable[12]". The raw index is written again later in the same row.
        const std::string fields =
            p.firstField < 0 ? "nullptr" : "&N2KFieldDefTable[" + std::to_string(p.firstField) + "]";
        // The row's own position i is stored in the ninth cell.
        writer.Add(Row() << p.pgn << p.transmitInterval << p.rangeType << p.priority << p.frameType
                         << p.transferClass << p.sidByte << p.instanceByte << static_cast<long long>(i)
                         << p.dataLength << p.fieldCount << fields << p.firstField << CString(p.name)
                         << CString(p.description),
                   true);
    }
    writer.End();
    cpp += "\nconst PGNDefTableHeader_s PGNDefTableHeader = {1, 13000, 1, " + std::to_string(t.pgns.size()) +
           ", PGNDefTable};\n";

    writer.Begin("DataDictEntry_s", "DataDictionary", "kDataDictCount");
    for (size_t i = 0; i < t.dictionary.size(); ++i) {
        const DictRow& d = t.dictionary[i];
        // Each dictionary row also stores its own index, after ddNumber. The two CString("") cells
        // fill their columns with empty texts for every row.
        writer.Add(Row() << d.multiplier << d.exponent << d.basicKind << d.bitSize << d.byteSize << CString(d.name)
                         << CString(d.description) << d.ddNumber << static_cast<long long>(i)
                         << CString(d.unitSingular) << CString(d.unitPlural) << CString(d.unitSymbol)
                         << d.unitCode << CString("") << CString(d.range) << CString(d.resolution)
                         << CString("") << d.formatCode,
                   true);
    }
    writer.End();

    writer.Begin("BasicKind_s", "BasicKindTable", "kBasicKindCount");
    for (const KindRow& k : t.kinds) {
        writer.Add(Row() << k.kindClass << k.byteSize << CString(k.description) << CString(k.range)
                         << CString(k.reservedValues) << CString(k.shortName),
                   true);
    }
    writer.End();

    writer.Begin("DDEnumValue_s", "DDEnumValueTable", "kDDEnumValueCount");
    for (const EnumRow& e : t.enums)
        writer.Add(Row() << e.ddNumber << e.value << CString(e.identifier) << CString("Value") << CString(e.text),
                   true);
    writer.End();

    writer.Begin("RepoMapping_s", "RepoMappingTable", "kRepoMappingCount");
    for (const RepoRow& r : t.repository) {
        // 255 marks a row without a modifier value and is written a second time as -1; any other
        // value repeats unchanged. For example, 255 gives cells 255 and -1, while 3 gives 3 and 3.
        const long long modifierValueAgain = r.modifierValue == 255 ? -1 : r.modifierValue;
        // Apart from checkNotAvailable, the cells after the two names are the same constants in
        // every repository row.
        writer.Add(Row() << r.pgn << r.fieldIndex << r.modifierField << r.modifierValue << r.itemNumber
                         << modifierValueAgain << CString(r.modifierIdentifier) << CString(r.itemName)
                         << CString("Yes") << CString("") << 1 << 0 << r.checkNotAvailable << 0 << CString("Rx"),
                   true);
    }
    writer.End();

    std::string h = kGeneratedNote;
    h += "// Row counts of the NMEA 2000 tables, and the data-dictionary rows the code names.\n";
    h += "#pragma once\n\n#include <cstdint>\n\n";
    h += CountLine("uint32_t", "kPGNDefCount", t.pgns.size());
    h += CountLine("uint32_t", "kN2KFieldDefCount", t.fields.size());
    h += CountLine("uint32_t", "kDataDictCount", t.dictionary.size());
    h += CountLine("uint32_t", "kBasicKindCount", t.kinds.size());
    h += CountLine("uint32_t", "kDDEnumValueCount", t.enums.size());
    h += CountLine("uint32_t", "kRepoMappingCount", t.repository.size());
    // The blank line is added only when there are named rows, so otherwise the header ends right
    // after the six counts.
    if (!t.namedDictRows.empty())
        h += "\n";
    // Each named row becomes a uint16_t constant holding the index of a dictionary row.
    for (const NamedRow& named : t.namedDictRows)
        h += CountLine("uint16_t", named.constant, named.row);

    return {{"protocol/n2k_tables.cpp", std::move(cpp)}, {"protocol/n2k_table_counts.h", std::move(h)}};
}

// Writes the seven name vectors as seven unnumbered arrays, in a fixed order, and a header with
// one count per array. libManufacturers fills ManufacturerCodeTable.
std::vector<GeneratedFile> WriteN2KNames(const N2KNames& n)
{
    std::string cpp = kGeneratedNote;
    cpp += "// The rows of the two NMEA 2000 name tables, one row per line.\n";
    cpp += "#include \"protocol/n2k_name_rows.h\"\n";
    TableWriter writer(cpp);
    WriteNameTable(writer, "N2KClassRow_s", "AppDeviceClassRows", "kAppDeviceClassCount", n.appClasses);
    WriteNameTable(writer, "N2KFunctionRow_s", "AppDeviceFunctionRows", "kAppDeviceFunctionRowCount",
                   n.appFunctions);
    WriteNameTable(writer, "N2KManufacturerRow_s", "AppManufacturerRows", "kAppManufacturerCount",
                   n.appManufacturers);
    WriteNameTable(writer, "N2KClassRow_s", "LibDeviceClassRows", "kLibDeviceClassCount", n.libClasses);
    WriteNameTable(writer, "N2KFunctionRow_s", "LibDeviceFunctionRows", "kLibDeviceFunctionRowCount",
                   n.libFunctions);
    WriteNameTable(writer, "N2KIndustryGroupRow_s", "IndustryGroupRows", "kIndustryGroupCount", n.industryGroups);
    WriteNameTable(writer, "ManufacturerCode_s", "ManufacturerCodeTable", "kManufacturerCodeCount",
                   n.libManufacturers);

    std::string h = kGeneratedNote;
    h += "// Row counts of the two NMEA 2000 name tables.\n";
    h += "#pragma once\n\n#include <cstdint>\n\n";
    h += CountLine("uint32_t", "kAppDeviceClassCount", n.appClasses.size());
    h += CountLine("uint32_t", "kAppDeviceFunctionRowCount", n.appFunctions.size());
    h += CountLine("uint32_t", "kAppManufacturerCount", n.appManufacturers.size());
    h += CountLine("uint32_t", "kLibDeviceClassCount", n.libClasses.size());
    h += CountLine("uint32_t", "kLibDeviceFunctionRowCount", n.libFunctions.size());
    h += CountLine("uint32_t", "kIndustryGroupCount", n.industryGroups.size());
    h += CountLine("uint32_t", "kManufacturerCodeCount", n.libManufacturers.size());

    return {{"protocol/n2k_name_rows.cpp", std::move(cpp)}, {"protocol/n2k_name_counts.h", std::move(h)}};
}

}  // namespace tablegen
