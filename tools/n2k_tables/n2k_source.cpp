/*
 * Parses the record-based source texts into the N2KTables and N2KNames structures, each source
 * read in one pass so that a record may refer only to records above it. ReadN2KTables reads the
 * dictionary first because it returns the map from data-dictionary number to row index that the
 * PGN reader uses to resolve each field's dd option. The enumeration rows read second are what
 * repository conditions are matched against. PgnReader buffers one PGN's fields and repository
 * items and settles offsets, repeated groups and conditions only when the next pgn record or the
 * end of the text arrives. A fault in a source ends the read with a SourceError naming where it
 * was found.
 */
#include "tools/n2k_tables/n2k_source.h"

#include <cctype>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>

namespace tablegen {

namespace {

[[noreturn]] void FailAt(const std::string& where, const std::string& message)
{
    throw SourceError(where + ": " + message);
}

// Names only the source, not a record, since an empty table has no record to point at.
void RequireRows(const SourceText& source, size_t rows, const std::string& keyword)
{
    if (rows == 0)
        throw SourceError(source.name + ": no " + keyword + " record; every table holds a row at least");
}

// Turns an absent option into a failure that names its key, so callers can unwrap the result
// directly.
template <typename T>
T Required(const RecordReader& reader, std::optional<T> value, std::string_view key)
{
    if (!value)
        reader.Fail("the option " + std::string(key) + " is missing");
    return *value;
}

// The code and the text that the name records and the enumeration values are made of.
CodeName ReadCodeName(RecordReader& reader, std::string_view what, int64_t max)
{
    CodeName row;
    // The number is read within 0..max, so the cast to the unsigned code cannot wrap.
    row.code = static_cast<uint32_t>(reader.Number(what, 0, max));
    row.name = reader.Text("text");
    return row;
}

// With allowUnderscore, "dd_x1" passes; without it, "dd_x1" fails on the underscore, and "3a"
// fails either way on its leading digit.
bool IsIdentifier(const std::string& word, bool allowUnderscore)
{
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word.front())))
        return false;
    for (char c : word) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && !(allowUnderscore && c == '_'))
            return false;
    }
    return true;
}

// The description line that may follow a record and belongs to it.
class DescriptionSlot {
public:
    // A null target marks the record just read as one that takes no description, so a description
    // after it fails; resetting m_given lets each new record take one.
    void Open(std::string* target)
    {
        m_target = target;
        m_given = false;
    }
    // The target points at the last element of a row vector; it stays valid because every
    // push_back onto that vector is followed at once by a new Open.
    void Take(const Record& record)
    {
        RecordReader reader(record);
        if (!m_target)
            reader.Fail("a description follows the record it describes");
        if (m_given)
            reader.Fail("the record above is described twice");
        *m_target = reader.Text("text");
        reader.Finish();
        m_given = true;
    }

private:
    std::string* m_target = nullptr;
    bool m_given = false;
};

struct Unit {
    std::string singular;
    std::string plural;
    std::string symbol;
};

// Kinds and units are kept in lookup maps so that dd entries can name them by key or code; the
// returned map gives, for each data-dictionary number, the row that entry took in
// tables.dictionary.
std::map<uint32_t, uint16_t> ReadDictionary(const SourceText& source, N2KTables& tables)
{
    std::map<std::string, uint32_t, std::less<>> kindRows;
    std::map<uint32_t, Unit> units;
    std::map<uint32_t, uint16_t> rowOfNumber;
    std::set<std::string> constants;
    DescriptionSlot description;
    for (const Record& record : ReadRecords(source)) {
        if (record.keyword == "description") {
            description.Take(record);
            continue;
        }
        RecordReader reader(record);
        if (record.keyword == "kind") {
            KindRow kind;
            kind.key = reader.Word("key");
            kind.kindClass = static_cast<uint32_t>(Required(reader, reader.NumberOption("class", 0, 5), "class"));
            kind.byteSize = static_cast<uint32_t>(reader.NumberOption("bytes", 0, 255).value_or(0));
            kind.shortName = reader.TextOption("short").value_or("");
            kind.range = reader.TextOption("range").value_or("");
            kind.reservedValues = reader.TextOption("reserved").value_or("");
            kind.formatCode = static_cast<uint32_t>(
                Required(reader, reader.NumberOption("format", 0, std::numeric_limits<uint32_t>::max()), "format"));
            reader.Finish();
            // Stricter than the lookup below needs: once any dd entry exists, no further kind may
            // be added.
            if (!tables.dictionary.empty())
                reader.Fail("the kinds come before the entries that name them");
            // The kind's row index is its position before the push, e.g. the third kind gets 2.
            if (!kindRows.emplace(kind.key, static_cast<uint32_t>(tables.kinds.size())).second)
                reader.Fail("the kind " + kind.key + " is given twice");
            tables.kinds.push_back(std::move(kind));
            description.Open(&tables.kinds.back().description);
        } else if (record.keyword == "unit") {
            const auto code = static_cast<uint32_t>(reader.Number("unit code", 1, 65535));
            Unit unit;
            unit.singular = Required(reader, reader.TextOption("singular"), "singular");
            unit.plural = Required(reader, reader.TextOption("plural"), "plural");
            unit.symbol = Required(reader, reader.TextOption("symbol"), "symbol");
            reader.Finish();
            if (!units.emplace(code, std::move(unit)).second)
                reader.Fail("the unit " + std::to_string(code) + " is given twice");
            // Units have no description field, so a description after one fails.
            description.Open(nullptr);
        } else if (record.keyword == "dd") {
            DictRow row;
            row.ddNumber = static_cast<uint32_t>(reader.Number("data-dictionary number", 0, 65535));
            row.name = reader.Text("name");
            const std::string kindKey = Required(reader, reader.WordOption("kind"), "kind");
            const std::optional<uint8_t> bits = reader.SizeOption("bits");
            const std::optional<uint8_t> bytes = reader.SizeOption("bytes");
            row.exponent = static_cast<int8_t>(reader.NumberOption("exp", -128, 127).value_or(0));
            row.multiplier = static_cast<int8_t>(reader.NumberOption("mult", -128, 127).value_or(1));
            row.unitCode = static_cast<uint32_t>(reader.NumberOption("unit", 0, 65535).value_or(0));
            row.range = reader.TextOption("range").value_or("");
            row.resolution = reader.TextOption("resolution").value_or("");
            const std::optional<int64_t> format =
                reader.NumberOption("format", 0, std::numeric_limits<uint32_t>::max());
            const std::optional<std::string> constant = reader.WordOption("constant");
            reader.Finish();

            // Strictly ascending, so a repeated number fails too: 12 after 12 is rejected like 11
            // after 12.
            if (!tables.dictionary.empty() && row.ddNumber <= tables.dictionary.back().ddNumber)
                reader.Fail("the entries go in ascending number: " + std::to_string(row.ddNumber) + " follows " +
                            std::to_string(tables.dictionary.back().ddNumber));
            const auto kind = kindRows.find(kindKey);
            if (kind == kindRows.end())
                reader.Fail("no kind " + kindKey + " is given above");
            row.basicKind = kind->second;
            // Giving neither leaves both sizes 0.
            if (bits && bytes)
                reader.Fail("an entry is sized in bits or in bytes, not both");
            row.bitSize = bits.value_or(0);
            row.byteSize = bytes.value_or(0);
            // Unit 0 means no unit; otherwise the unit's three texts are copied into the row.
            if (row.unitCode != 0) {
                const auto unit = units.find(row.unitCode);
                if (unit == units.end())
                    reader.Fail("no unit " + std::to_string(row.unitCode) + " is given above");
                row.unitSingular = unit->second.singular;
                row.unitPlural = unit->second.plural;
                row.unitSymbol = unit->second.symbol;
            }
            // A dd entry without its own format takes the format of its kind.
            row.formatCode = format ? static_cast<uint32_t>(*format) : tables.kinds[row.basicKind].formatCode;
            // Checked before the row index is taken: sizes up to 65535 pass, so indices 0..65535
            // are used and the 65537th entry fails.
            if (tables.dictionary.size() > std::numeric_limits<uint16_t>::max())
                reader.Fail("a field names its entry's row in 16 bits; this row is beyond them");
            const auto rowIndex = static_cast<uint16_t>(tables.dictionary.size());
            if (constant) {
                if (!IsIdentifier(*constant, true))
                    reader.Fail("the constant " + *constant + " is not a C++ name");
                if (!constants.insert(*constant).second)
                    reader.Fail("the constant " + *constant + " names two rows");
                tables.namedDictRows.push_back({*constant, rowIndex});
            }
            // The numbers strictly ascend, so this emplace never meets an existing key.
            rowOfNumber.emplace(row.ddNumber, rowIndex);
            tables.dictionary.push_back(std::move(row));
            description.Open(&tables.dictionary.back().description);
        } else {
            reader.Fail("not a record of the data dictionary (kind, unit, dd, description)");
        }
    }
    return rowOfNumber;
}

// Each value belongs to the last enum group above it; the group's short name is remembered for the
// identifiers of its values.
void ReadEnumerations(const SourceText& source, N2KTables& tables)
{
    std::optional<uint32_t> group;
    std::string shortName;
    for (const Record& record : ReadRecords(source)) {
        RecordReader reader(record);
        if (record.keyword == "enum") {
            const auto number = static_cast<uint32_t>(reader.Number("data-dictionary number", 0, 65535));
            shortName = reader.Word("short name");
            reader.Finish();
            if (group && number <= *group)
                reader.Fail("the groups go in ascending number: " + std::to_string(number) + " follows " +
                            std::to_string(*group));
            if (!IsIdentifier(shortName, false))
                reader.Fail("the short name " + shortName + " is letters and digits only");
            group = number;
        } else if (record.keyword == "value") {
            CodeName value = ReadCodeName(reader, "value", 255);
            reader.Finish();
            EnumRow row;
            row.value = static_cast<uint8_t>(value.code);
            row.text = std::move(value.name);
            if (!group)
                reader.Fail("a value follows the enum group it belongs to");
            // The cast keeps the number, which was read within 0..65535.
            row.ddNumber = static_cast<uint16_t>(*group);
            char identifier[16];
            // For group 7, short name Yes and value 10 this builds "DD007_Yes_0x0A"; the largest
            // group, 65535, still fits the 16-byte buffer and any value fits the 8-byte suffix.
            std::snprintf(identifier, sizeof identifier, "DD%03u_", unsigned(*group));
            char suffix[8];
            std::snprintf(suffix, sizeof suffix, "_0x%02X", unsigned(row.value));
            row.identifier = identifier + shortName + suffix;
            tables.enums.push_back(std::move(row));
        } else {
            reader.Fail("not a record of the enumeration texts (enum, value)");
        }
    }
}

// Fields are held with their record position and raw repeat token, because the repeat can only be
// checked once every field of the PGN is known.
struct PendingField {
    std::string where;
    FieldRow row;
    std::optional<Token> repeat;
};

struct PendingRepository {
    std::string where;
    // Index within the current PGN of the field this item was given after.
    size_t field = 0;
    RepoRow row;
    std::optional<std::string> whenField;
    std::optional<int64_t> whenValue;
};

// Collects the fields and repository items of the current PGN and moves them into the tables in
// FinishPgn; m_pgn points at the PGN's row in m_tables.pgns while it is open.
class PgnReader {
public:
    PgnReader(N2KTables& tables, const std::map<uint32_t, uint16_t>& rowOfNumber)
        : m_tables(tables), m_rowOfNumber(rowOfNumber)
    {
    }

    void Read(const SourceText& source)
    {
        DescriptionSlot description;
        for (const Record& record : ReadRecords(source)) {
            if (record.keyword == "description") {
                description.Take(record);
            } else if (record.keyword == "pgn") {
                // The previous PGN is finished before the new row is pushed, since that push may
                // move m_tables.pgns and leave m_pgn dangling.
                FinishPgn();
                StartPgn(record);
                description.Open(&m_pgn->description);
            } else if (record.keyword == "field") {
                AddField(record);
                description.Open(nullptr);
            } else if (record.keyword == "repository") {
                AddRepository(record);
                description.Open(nullptr);
            } else {
                RecordReader(record).Fail("not a record of the parameter groups (pgn, description, field, repository)");
            }
        }
        FinishPgn();
    }

private:
    void StartPgn(const Record& record)
    {
        RecordReader reader(record, {"addressed"});
        PgnRow pgn;
        pgn.pgn = static_cast<uint32_t>(reader.Number("PGN", 0, 0x3FFFF));
        pgn.name = reader.Text("name");
        // The only accepted value is 256; its presence alone marks a PGN that stands for 256 PGNs.
        const std::optional<int64_t> range = reader.NumberOption("range", 256, 256);
        pgn.dataLength = Required(reader, reader.SizeOption("length"), "length");
        pgn.transmitInterval = static_cast<uint16_t>(reader.NumberOption("interval", 0, 65535).value_or(0));
        pgn.priority = static_cast<uint8_t>(Required(reader, reader.NumberOption("priority", 0, 7), "priority"));
        const std::string frame = Required(reader, reader.WordOption("frame"), "frame");
        const bool addressed = reader.Flag("addressed");
        // Given values are limited to 0..254, so the default 255 tells an absent option apart from
        // any given one.
        pgn.sidByte = static_cast<uint8_t>(reader.NumberOption("sid", 0, 254).value_or(255));
        pgn.instanceByte = static_cast<uint8_t>(reader.NumberOption("instance", 0, 254).value_or(255));
        reader.Finish();

        if (frame == "single")
            pgn.frameType = 1;
        else if (frame == "fast")
            pgn.frameType = 2;
        else
            reader.Fail("the frame is single or fast, not " + frame);
        // Single frame gives 2 and fast gives 3, plus 2 when not addressed: single addressed is 2,
        // single global 4, fast addressed 3, fast global 5.
        pgn.transferClass = static_cast<uint8_t>((pgn.frameType == 1 ? 2 : 3) + (addressed ? 0 : 2));
        pgn.rangeType = range ? 2 : 1;

        if (!m_tables.pgns.empty()) {
            const PgnRow& previous = m_tables.pgns.back();
            // A range PGN covers its number and the 255 after it: after a range at 65280, last is
            // 65535 and the next PGN must be at least 65536.
            const uint32_t last = previous.pgn + (previous.rangeType == 2 ? 255 : 0);
            if (pgn.pgn <= last)
                reader.Fail("the PGNs go in ascending order without overlap: " + std::to_string(pgn.pgn) +
                            " follows " + std::to_string(previous.pgn) +
                            (previous.rangeType == 2 ? " and the 255 PGNs it stands for" : ""));
        }
        if (m_tables.pgns.size() >= kMaxPgnRows)
            reader.Fail("more than " + std::to_string(kMaxPgnRows) +
                        " PGNs: the look-up reports a PGN it lacks as row 255");
        m_tables.pgns.push_back(std::move(pgn));
        // The pointer is taken after the push, so it points at the stored row.
        m_pgn = &m_tables.pgns.back();
    }

    void AddField(const Record& record)
    {
        RecordReader reader(record, {"special"});
        PendingField field;
        field.where = record.where;
        field.row.name = reader.Text("name");
        const std::optional<uint8_t> bits = reader.SizeOption("bits");
        const std::optional<uint8_t> bytes = reader.SizeOption("bytes");
        const auto number = static_cast<uint32_t>(Required(reader, reader.NumberOption("dd", 0, 65535), "dd"));
        field.repeat = reader.TokenOption("repeat");
        field.row.special = reader.Flag("special") ? 1 : 0;
        reader.Finish();

        if (!m_pgn)
            reader.Fail("a field follows the pgn it belongs to");
        // Exactly one size must be given; neither or both fails.
        if (bits.has_value() == bytes.has_value())
            reader.Fail("a field is sized either in bits or in bytes");
        field.row.bitSize = bits.value_or(0);
        field.row.byteSize = bytes.value_or(0);
        const auto row = m_rowOfNumber.find(number);
        if (row == m_rowOfNumber.end())
            reader.Fail("no data-dictionary entry " + std::to_string(number));
        field.row.ddRow = row->second;
        // Keeps at most 255 fields, so every index fits the 8-bit fieldIndex and countField.
        if (m_fields.size() >= 255)
            reader.Fail("a PGN holds at most 255 fields");
        m_fields.push_back(std::move(field));
    }

    void AddRepository(const Record& record)
    {
        RecordReader reader(record, {"check-not-available"});
        PendingRepository repository;
        repository.where = record.where;
        repository.row.itemNumber =
            static_cast<uint32_t>(reader.Number("item number", 0, std::numeric_limits<uint32_t>::max()));
        repository.row.itemName = reader.Text("item name");
        repository.whenField = reader.TextOption("when");
        repository.whenValue = reader.NumberOption("is", 0, 254);
        repository.row.checkNotAvailable = reader.Flag("check-not-available") ? 1 : 0;
        reader.Finish();

        if (m_fields.empty())
            reader.Fail("a repository item follows the field it belongs to");
        if (repository.whenField.has_value() != repository.whenValue.has_value())
            reader.Fail("when and is go together");
        // The item is tied to the field last added, which the empty check above guarantees exists.
        repository.field = m_fields.size() - 1;
        m_repository.push_back(std::move(repository));
    }

    // The position of the one field of the current PGN with this name.
    uint8_t FieldNamed(const std::string& name, const std::string& where) const
    {
        // Every field is scanned rather than stopping at the first match, so a duplicate name is
        // caught.
        std::optional<size_t> found;
        for (size_t k = 0; k < m_fields.size(); ++k) {
            if (m_fields[k].row.name != name)
                continue;
            if (found)
                FailAt(where, "PGN " + std::to_string(m_pgn->pgn) + " has two fields named \"" + name + "\"");
            found = k;
        }
        if (!found)
            FailAt(where, "PGN " + std::to_string(m_pgn->pgn) + " has no field named \"" + name + "\"");
        return static_cast<uint8_t>(*found);
    }

    void FinishPgn()
    {
        if (!m_pgn)
            return;
        const auto count = static_cast<uint32_t>(m_fields.size());
        m_pgn->fieldCount = count;
        // firstField is where this PGN's fields will start in tables.fields, or -1 when it has
        // none.
        m_pgn->firstField = count == 0 ? -1 : static_cast<int32_t>(m_tables.fields.size());

        int32_t offset = 0;
        std::optional<size_t> variableAt;
        bool grouped = false;
        for (size_t k = 0; k < m_fields.size(); ++k) {
            FieldRow& row = m_fields[k].row;
            row.fieldIndex = static_cast<uint8_t>(k);
            row.pgn = m_pgn->pgn;
            // Offsets accumulate until the first variable field, which counts as 255 bytes; only
            // the field right after it keeps an offset, later ones get -1. For sizes 8 bits, 2
            // bytes, variable, 1 byte, 1 byte the offsets are 0, 8, 24, 2064, -1.
            row.bitOffset = (!variableAt || k == *variableAt + 1) ? offset : -1;
            if (!variableAt) {
                if (row.byteSize == 255 || row.bitSize == 255) {
                    variableAt = k;
                    offset += 255 * 8;
                } else {
                    offset += row.byteSize != 0 ? row.byteSize * 8 : row.bitSize;
                }
            }
            const std::optional<Token>& repeat = m_fields[k].repeat;
            if (!repeat)
                continue;
            if (grouped)
                FailAt(m_fields[k].where, "a PGN holds one repeated group at most");
            grouped = true;
            // The group runs from the repeated field to the end: with 6 fields and the repeat on
            // field 2, the size is 4.
            row.groupSize = count - static_cast<uint32_t>(k);
            // An unquoted token may only be to-end; a quoted one names a count field that must
            // precede the group.
            if (!repeat->quoted) {
                if (repeat->text != "to-end")
                    FailAt(m_fields[k].where, "field: repeat names its count field in quotes, or is to-end");
                continue;
            }
            const uint8_t countField = FieldNamed(repeat->text, m_fields[k].where);
            if (countField >= k)
                FailAt(m_fields[k].where, "the count field \"" + repeat->text + "\" comes after its group");
            row.countField = countField;
        }

        // Repository items are resolved before the fields are moved, because FieldNamed and the
        // lookup below read m_fields.
        for (PendingRepository& repository : m_repository) {
            RepoRow& row = repository.row;
            row.pgn = m_pgn->pgn;
            row.fieldIndex = static_cast<uint8_t>(repository.field);
            if (repository.whenField) {
                row.modifierField = FieldNamed(*repository.whenField, repository.where);
                row.modifierValue = static_cast<uint8_t>(*repository.whenValue);
                // The condition value must be one of the enumeration texts of the data-dictionary
                // number behind the named field.
                const uint16_t ddRow = m_fields[row.modifierField].row.ddRow;
                const uint32_t number = m_tables.dictionary[ddRow].ddNumber;
                for (const EnumRow& e : m_tables.enums) {
                    if (e.ddNumber == number && e.value == row.modifierValue) {
                        row.modifierIdentifier = e.identifier;
                        break;
                    }
                }
                if (row.modifierIdentifier.empty())
                    FailAt(repository.where, "data-dictionary entry " + std::to_string(number) +
                                                 " has no enumeration text for " +
                                                 std::to_string(row.modifierValue));
            }
            m_tables.repository.push_back(std::move(row));
        }
        for (PendingField& field : m_fields)
            m_tables.fields.push_back(std::move(field.row));
        // Clearing the buffers and m_pgn means a field before the next pgn record fails.
        m_fields.clear();
        m_repository.clear();
        m_pgn = nullptr;
    }

    N2KTables& m_tables;
    const std::map<uint32_t, uint16_t>& m_rowOfNumber;
    PgnRow* m_pgn = nullptr;
    std::vector<PendingField> m_fields;
    std::vector<PendingRepository> m_repository;
};

}  // namespace

N2KTables ReadN2KTables(const SourceText& dictionary, const SourceText& enumerations, const SourceText& pgns)
{
    N2KTables tables;
    const std::map<uint32_t, uint16_t> rowOfNumber = ReadDictionary(dictionary, tables);
    ReadEnumerations(enumerations, tables);
    // The reader is built on the map returned above, which stays alive for the whole read.
    PgnReader(tables, rowOfNumber).Read(pgns);
    // An empty table would be an array of no rows, which C++ does not have.
    RequireRows(dictionary, tables.kinds.size(), "kind");
    RequireRows(dictionary, tables.dictionary.size(), "dd");
    RequireRows(enumerations, tables.enums.size(), "value");
    RequireRows(pgns, tables.pgns.size(), "pgn");
    RequireRows(pgns, tables.fields.size(), "field");
    RequireRows(pgns, tables.repository.size(), "repository");
    return tables;
}

// functions points at the function list of the last class read, and deviceClass holds its code, so
// each function is filed under the class above it; industry-group and manufacturer records reset
// it, so a function must follow a class or another function.
N2KNames ReadN2KNames(const SourceText& source)
{
    N2KNames names;
    std::vector<FunctionName>* functions = nullptr;
    uint32_t deviceClass = 0;
    std::set<uint32_t> appClasses, libClasses, groups, appManufacturers, libManufacturers;
    const auto addOnce = [](std::set<uint32_t>& seen, uint32_t code, const RecordReader& reader,
                            const std::string& what) {
        if (!seen.insert(code).second)
            reader.Fail(what + " " + std::to_string(code) + " is given twice");
    };
    for (const Record& record : ReadRecords(source)) {
        RecordReader reader(record);
        const bool app = record.keyword == "application-class";
        if (app || record.keyword == "library-class") {
            CodeName row = ReadCodeName(reader, "device class", 127);
            reader.Finish();
            // Duplicate codes are checked per list, so one code may be both an application and a
            // library class.
            addOnce(app ? appClasses : libClasses, row.code, reader, "device class");
            deviceClass = row.code;
            functions = app ? &names.appFunctions : &names.libFunctions;
            (app ? names.appClasses : names.libClasses).push_back(std::move(row));
        } else if (record.keyword == "function") {
            CodeName function = ReadCodeName(reader, "device function", 255);
            reader.Finish();
            if (!functions)
                reader.Fail("a function follows the device class it belongs to");
            functions->push_back({deviceClass, function.code, std::move(function.name)});
        } else if (record.keyword == "industry-group") {
            CodeName row = ReadCodeName(reader, "industry group", 7);
            reader.Finish();
            addOnce(groups, row.code, reader, "industry group");
            names.industryGroups.push_back(std::move(row));
            functions = nullptr;
        } else if (record.keyword == "manufacturer" || record.keyword == "application-manufacturer") {
            CodeName row = ReadCodeName(reader, "manufacturer code", 2047);
            std::optional<std::string> appName;
            if (record.keyword == "manufacturer")
                appName = reader.TextOption("application");
            reader.Finish();
            // Every manufacturer code enters the application list, so an application-manufacturer
            // cannot reuse the code of a manufacturer record, nor the reverse.
            addOnce(appManufacturers, row.code, reader, "manufacturer");
            if (record.keyword == "manufacturer") {
                addOnce(libManufacturers, row.code, reader, "manufacturer");
                // The library row is pushed before the application name replaces the text, so only
                // the application list carries that name.
                names.libManufacturers.push_back(row);
            }
            if (appName)
                row.name = *appName;
            names.appManufacturers.push_back(std::move(row));
            functions = nullptr;
        } else {
            reader.Fail("not a record of the name tables (application-class, library-class, function, "
                        "industry-group, manufacturer, application-manufacturer)");
        }
    }
    RequireRows(source, names.appClasses.size(), "application-class");
    RequireRows(source, names.appFunctions.size(), "function of an application-class");
    RequireRows(source, names.appManufacturers.size(), "manufacturer");
    RequireRows(source, names.libClasses.size(), "library-class");
    RequireRows(source, names.libFunctions.size(), "function of a library-class");
    RequireRows(source, names.industryGroups.size(), "industry-group");
    RequireRows(source, names.libManufacturers.size(), "manufacturer for the library");
    return names;
}

}  // namespace tablegen
