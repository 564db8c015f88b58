// One NMEA 0183 sentence as the protocol code looks at it: a view of its text, the split of that
// text into talker, formatter and fields, and the look-up of the sentence's definition.
#pragma once

#include "protocol/n183_tables.h"
#include "zcomms_messages.h"

#include <cstdint>

// Characters of a sentence that the decoder keeps; the 300-byte buffer always ends with a zero.
inline constexpr uint32_t kN183MaxSentenceLength = ZCOMMS_N183_TEXT_CAPACITY - 1;
// Fields a split records at the most; characters after the last one stay unsplit.
inline constexpr unsigned kN183MaxFields = 26;

// A sentence's text, not owned. Callers build it over a zeroed copy of capacity bytes, so the
// text is followed by zero bytes; nothing beyond capacity bytes is ever read or written.
struct N183MsgView_s {
    uint32_t timeStamp;  // ms
    uint32_t length;     // characters of text
    uint32_t capacity;   // bytes of the buffer text points into
    char* text;
};

struct N183Fields_s {
    N183MsgView_s* view;   // the view whose text was split
    char startChar;        // '$' or '!'
    char talker[3];        // zero-terminated; "P" alone for a proprietary sentence
    uint8_t formatterOffset;  // text + formatterOffset is the zero-terminated formatter
    uint8_t fieldStarts[kN183MaxFields + 1];  // text + fieldStarts[k] is field k, zero-terminated
    uint8_t fieldCount;
    uint32_t reserved;
};

// Copies the time stamp and at most 299 characters (never more than the view's capacity) and
// always ends the text with a zero byte; the record's length is the number copied.
void CopySentence(const N183MsgView_s& in, N183Msg_s& out);
void MakeSentenceView(N183Msg_s& msg, N183MsgView_s& out);

// Splits the view's text in place: each ',' and the '*' become zero bytes, and the result holds
// where the talker, the formatter and each field start. Everything it records lies inside the
// first `length` characters (and inside the buffer) and ends with a zero byte there; a field
// that would start past character 255 is not recorded and the rest of the text stays unsplit.
// A view without text (null or capacity 0) splits into nothing.
void SplitSentence(N183MsgView_s& view, N183Fields_s& out);

// Text of field `index` of a split sentence, or null when the split recorded no such field.
const char* N183FieldText(const N183Fields_s& fields, unsigned index);

// Definition of a zero-terminated sentence formatter ("RMC"), or null. Of two rows with the same
// formatter (MWV) it returns the first.
const N183SentenceDef_s* FindSentenceDef(const char* formatter);

namespace VexLib {

// The NMEA 0183 library object: the program keeps one for its whole run.
class CN183Lib {
public:
    virtual ~CN183Lib();
};

}  // namespace VexLib
