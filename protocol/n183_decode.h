// Decode of one NMEA 0183 sentence into the text lines of the detailed view: four header lines
// from the sentence's definition, then one line per field that has a descriptor, with a
// "---- Repeat Section #n" line before each pass of a repeated group, and a last line
// "Checksum Error: received XX, computed YY" when the sentence's checksum does not match it.
#pragma once

#include "protocol/decode_tree_writer.h"
#include "protocol/n183_sentence.h"

#include <cstddef>
#include <cstdint>

// Bytes that the 300 armoured characters unpacked at the most can fill.
inline constexpr size_t kSixBitBufferSize = 225;
// "Buffer Full: new data not added!": the armoured text has 300 characters or more.
inline constexpr int kSixBitBufferFull = -1398;

// False for a "!PQMVB" sentence, true for every other one (with or without a definition, and for
// "$PQMV" sentences, which show nothing). The caller's text is never modified.
bool DecodeN183ToTree(CDecodeTreeWriter& writer, const N183MsgView_s& view);

// Nothing without a definition.
void AddN183Header(CDecodeTreeWriter& writer, const N183Fields_s& fields, const N183SentenceDef_s* def,
                   int sentenceLength);
// Nothing without a definition or without descriptors.
void AddN183Fields(const N183MsgView_s& split, const N183Fields_s& fields, const N183SentenceDef_s* def,
                   CDecodeTreeWriter& writer);

// Unpacks the six-bit armouring of the AIS encapsulation sentences, most significant bit first:
// four characters give three bytes; a trailing partial byte is written but not counted. Returns 0,
// or kSixBitBufferFull after the 300th character.
int UnarmourSixBit(const char* armoured, uint8_t (&out)[kSixBitBufferSize], unsigned& count);
// Characters outside the armouring set are not rejected: they wrap in 8 bits.
uint8_t AisSixBitValue(char c);
