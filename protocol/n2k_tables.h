// NMEA 2000 knowledge as constant tables: PGN definitions, their fields, the data dictionary,
// basic kinds, enumeration texts and the repository mapping, plus the look-ups over them.
// The rows live in n2k_tables.cpp, generated from protocol/data/ with the row counts and the
// data-dictionary rows the decoder treats apart (kDDRowReserved, kDDRowBinaryBitField) in
// n2k_table_counts.h; nothing here changes at run time.
#pragma once

#include "protocol/n2k_table_counts.h"

#include <cstdint>

struct N2KFieldDef_s;

struct PGNDef_s {
    uint32_t pgn;               // first PGN of a range row
    uint16_t transmitInterval;  // ms, 0 when none
    uint8_t rangeType;          // index into PGNRangeMasks: 1 exact, 2 a 256-PGN range
    uint8_t priority;
    uint8_t frameType;          // 1 single frame, 2 fast packet
    uint8_t transferClass;
    uint8_t sidByte;            // 255 when none
    uint8_t instanceByte;       // 255 when none; part of the message-store key
    uint32_t rowIndex;
    uint32_t dataLength;        // bytes, 255 when variable
    uint32_t fieldCount;
    const N2KFieldDef_s* fields;  // null when the PGN has no fields
    int32_t firstFieldIndex;      // -1 when none
    const char* name;
    const char* description;
};

struct N2KFieldDef_s {
    uint8_t fieldIndex;
    uint8_t bitSize;    // used when byteSize is 0; 255 marks a variable bit field
    uint8_t byteSize;   // 0: sized in bits; 255: variable length
    int32_t bitOffset;  // -1 on every field behind the first one that follows a variable field
    uint16_t ddRow;     // row of DataDictionary
    uint32_t countField;  // first field of a counted group: index of the count field; else 255
    uint32_t groupSize;   // first field of a repeated group: fields in the group; else 0
    uint8_t special;      // needs a decode of its own that the system lacks
    uint32_t pgn;
    uint32_t fieldIndexAgain;
    const char* name;
};

struct DataDictEntry_s {
    int8_t multiplier;  // >1 multiply, <-1 divide by its magnitude, else no factor
    int8_t exponent;
    uint32_t basicKind;  // index into BasicKindTable
    uint8_t bitSize;     // bit kinds; 255 variable
    uint8_t byteSize;    // byte kinds; 255 variable
    const char* name;
    const char* description;
    uint32_t ddNumber;   // key of the enumeration texts
    uint32_t row;
    const char* unitSingular;
    const char* unitPlural;
    const char* unitSymbol;
    uint32_t unitCode;
    const char* text1;
    const char* range;
    const char* resolution;
    const char* text2;
    uint32_t formatCode;
};

enum BasicKindClass_e : uint32_t {
    kKindClassUndefined = 0,
    kKindClassBitField = 1,
    kKindClassBitFieldZeroNull = 2,
    kKindClassChar16 = 3,
    kKindClassSigned = 4,
    kKindClassUnsigned = 5,
};

// The rows of BasicKindTable, which DataDictEntry_s::basicKind names.
enum BasicKind_e : uint32_t {
    kKindUndefined = 0,
    kKindLengthPrefixedText = 1,  // led by a length byte and an encoding byte
    kKindFixedText16 = 2,
    kKindFixedText = 3,  // 8-bit characters
    kKindFloat32 = 4,
    kKindFloat64 = 5,
    kKindFloat80 = 6,
    kKindBits = 7,
    kKindBitsZeroNull = 8,
    kKindInt8 = 9,
    kKindInt16 = 10,
    kKindInt24 = 11,
    kKindInt32 = 12,
    kKindInt64 = 13,
    kKindUInt8 = 14,
    kKindUInt16 = 15,
    kKindUInt32 = 16,
    kKindUInt64 = 17,
};

inline constexpr bool IsBitKind(uint32_t kind) { return kind == kKindBits || kind == kKindBitsZeroNull; }
inline constexpr bool IsIntegerKind(uint32_t kind) { return kind >= kKindInt8 && kind <= kKindUInt64; }

struct BasicKind_s {
    uint32_t kindClass;
    uint32_t byteSize;
    const char* description;
    const char* range;
    const char* reservedValues;
    const char* shortName;
};

struct DDEnumValue_s {
    uint16_t ddNumber;
    uint8_t value;
    const char* identifier;
    const char* label;
    const char* text;
};

struct RepoMapping_s {
    uint32_t pgn;
    uint8_t fieldIndex;
    uint8_t modifierFieldIndex;  // 255 none
    uint8_t modifierValue;       // 255 none
    uint32_t itemNumber;
    int32_t modifierValueAgain;  // -1 none
    const char* modifierIdentifier;
    const char* itemName;
    const char* yes;
    const char* comment;
    uint8_t byte1;
    uint8_t byte2;
    uint8_t checkNotAvailable;
    uint8_t byte3;
    const char* flags;
};

// The five-word descriptor that follows the PGN rows; users take the row count and the rows from it.
struct PGNDefTableHeader_s {
    uint32_t word0;
    uint32_t word1;
    uint32_t word2;
    uint32_t rowCount;
    const PGNDef_s* rows;
};

extern const PGNDef_s PGNDefTable[kPGNDefCount];
extern const PGNDefTableHeader_s PGNDefTableHeader;
extern const uint32_t PGNRangeMasks[3];
extern const N2KFieldDef_s N2KFieldDefTable[kN2KFieldDefCount];
extern const DataDictEntry_s DataDictionary[kDataDictCount];
extern const BasicKind_s BasicKindTable[kBasicKindCount];
extern const DDEnumValue_s DDEnumValueTable[kDDEnumValueCount];
extern const RepoMapping_s RepoMappingTable[kRepoMappingCount];

// Low byte: row index of the row that covers the PGN, or 0xFF when none does.
uint32_t FindPGNIndex(uint32_t pgn);
const PGNDef_s* FindPGNDef(uint32_t pgn);

const RepoMapping_s* GetRepositoryMapping(unsigned index);
// 0 with the first row and the count of consecutive rows of (pgn, fieldIndex);
// -1797 ("Repository not found!") with firstRow -1 and rowCount 0 when there is none.
int FindRepositoryMapping(uint32_t pgn, unsigned fieldIndex, int32_t& firstRow, int32_t& rowCount);

// Only values 0 to 255 can match.
const DDEnumValue_s* FindEnumValue(uint32_t ddNumber, int64_t value);

// Span (in PGNs after the row's own) that a row of this range type covers.
uint32_t PGNRangeSpan(uint8_t rangeType);
