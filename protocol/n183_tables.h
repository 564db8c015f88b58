// NMEA 0183 knowledge as constant tables: the sentence definitions, keyed by sentence formatter,
// and the field descriptors of the sentences that have any. The rows live in n183_tables.cpp
// (generated, one row per line); nothing here changes at run time.
#pragma once

#include <cstdint>

struct N183FieldDef_s;

struct N183SentenceDef_s {
    char key[6];  // two talker characters and the formatter ("GPRMC"); only the formatter is a key
    char startChar;             // '$', or '!' for the AIS encapsulation sentences
    uint8_t descriptorCount;
    const N183FieldDef_s* descriptors;  // null when the sentence has none
    int32_t firstDescriptorIndex;       // -1 when none
    uint32_t transmitInterval;          // ms, 0 when sent on demand
    uint8_t discriminatorField;         // field that tells rows of one formatter apart; 255 none
    char discriminatorValue;            // that field's first character for this row; '!' none
    uint32_t rowIndex;
    const char* name;
    const char* description;
    const char* notes;
    uint32_t flag;
};

struct N183FieldDef_s {
    uint8_t fieldNumber;  // 0-based field after the address field
    int32_t conversion1;
    int32_t conversion2;
    int32_t conversion3;
    uint8_t conversionByte1;
    uint8_t conversionByte2;
    uint8_t groupSize;    // on the first descriptor of a repeated group: descriptors in it; else 0
    uint8_t maxRepeats;   // passes of that group at the most
    int32_t conversion4;
    int32_t conversion5;
    int32_t conversion6;
    const char* conversionText1;
    uint8_t conversionByte3;
    uint8_t conversionByte4;
    uint8_t conversionByte5;
    uint8_t conversionByte6;
    const char* conversionText2;
    const char* label;
    const char* notes;
    const char* text;
};

// The four-word descriptor that follows the sentence rows; users take the row count and the
// rows from it.
struct N183SentenceTableHeader_s {
    uint32_t word0;
    uint32_t word1;
    uint32_t rowCount;
    const N183SentenceDef_s* rows;
};

inline constexpr uint32_t kN183SentenceCount = 143;
inline constexpr uint32_t kN183FieldDefCount = 177;
// Offset of the formatter in a definition's key.
inline constexpr unsigned kN183KeyFormatterOffset = 2;

extern const N183SentenceDef_s N183SentenceTable[kN183SentenceCount];
extern const N183SentenceTableHeader_s N183SentenceTableHeader;
extern const N183FieldDef_s N183FieldDefTable[kN183FieldDefCount];
