// The NMEA 2000 tables as read from their sources in protocol/data/, every cross-reference worked
// out: rows hold the indices, counts and offsets that the generated arrays carry, in their order.
#pragma once

#include "tools/n2k_tables/source_reader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tablegen {

struct PgnRow {
    uint32_t pgn = 0;
    uint16_t transmitInterval = 0;
    uint8_t rangeType = 1;
    uint8_t priority = 0;
    uint8_t frameType = 0;
    uint8_t transferClass = 0;
    uint8_t sidByte = 255;
    uint8_t instanceByte = 255;
    uint32_t dataLength = 0;
    uint32_t fieldCount = 0;
    int32_t firstField = -1;
    std::string name;
    std::string description;
};

struct FieldRow {
    uint8_t fieldIndex = 0;
    uint8_t bitSize = 0;
    uint8_t byteSize = 0;
    int32_t bitOffset = 0;
    uint16_t ddRow = 0;
    uint32_t countField = 255;
    uint32_t groupSize = 0;
    uint8_t special = 0;
    uint32_t pgn = 0;
    std::string name;
};

struct DictRow {
    int8_t multiplier = 1;
    int8_t exponent = 0;
    uint32_t basicKind = 0;
    uint8_t bitSize = 0;
    uint8_t byteSize = 0;
    std::string name;
    std::string description;
    uint32_t ddNumber = 0;
    std::string unitSingular;
    std::string unitPlural;
    std::string unitSymbol;
    uint32_t unitCode = 0;
    std::string range;
    std::string resolution;
    uint32_t formatCode = 0;
};

struct KindRow {
    std::string key;  // how the dictionary names the kind; not part of the table
    uint32_t kindClass = 0;
    uint32_t byteSize = 0;
    std::string description;
    std::string range;
    std::string reservedValues;
    std::string shortName;
    uint32_t formatCode = 0;
};

struct EnumRow {
    uint16_t ddNumber = 0;
    uint8_t value = 0;
    std::string identifier;
    std::string text;
};

struct RepoRow {
    uint32_t pgn = 0;
    uint8_t fieldIndex = 0;
    uint8_t modifierField = 255;
    uint8_t modifierValue = 255;
    uint32_t itemNumber = 0;
    std::string modifierIdentifier;
    std::string itemName;
    uint8_t checkNotAvailable = 0;
};

// A row that the code names by a constant of the generated header.
struct NamedRow {
    std::string constant;
    uint32_t row = 0;
};

struct N2KTables {
    std::vector<PgnRow> pgns;
    std::vector<FieldRow> fields;
    std::vector<DictRow> dictionary;
    std::vector<KindRow> kinds;
    std::vector<EnumRow> enums;
    std::vector<RepoRow> repository;
    std::vector<NamedRow> namedDictRows;
};

struct CodeName {
    uint32_t code = 0;
    std::string name;
};

struct FunctionName {
    uint32_t deviceClass = 0;
    uint32_t function = 0;
    std::string name;
};

struct N2KNames {
    std::vector<CodeName> appClasses;
    std::vector<FunctionName> appFunctions;
    std::vector<CodeName> appManufacturers;
    std::vector<CodeName> libClasses;
    std::vector<FunctionName> libFunctions;
    std::vector<CodeName> industryGroups;
    std::vector<CodeName> libManufacturers;
};

// The look-up takes the row count below 255 (0xFF is its "not found").
inline constexpr size_t kMaxPgnRows = 254;

N2KTables ReadN2KTables(const SourceText& dictionary, const SourceText& enumerations, const SourceText& pgns);
N2KNames ReadN2KNames(const SourceText& names);

}  // namespace tablegen
