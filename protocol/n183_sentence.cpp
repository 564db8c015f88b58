/*
 * Copies sentences into fixed records, builds views over those records, splits a view's text in
 * place into talker, formatter and fields, and finds a formatter's definition by binary search
 * over the sentence table. SplitSentence writes zero bytes into the viewed buffer. N183FieldText
 * and the definition look-up on the formatter rely on those zero bytes, so they are meant for text
 * that has already been split.
 */
#include "protocol/n183_sentence.h"

#include <algorithm>
#include <cstring>

void CopySentence(const N183MsgView_s& in, N183Msg_s& out)
{
    // A null text copies nothing but still gets its terminating zero. The bound of 299 leaves room
    // for that zero in the 300-byte text.
    uint32_t n = in.text ? std::min({in.length, in.capacity, kN183MaxSentenceLength}) : 0;
    out.timeStamp = in.timeStamp;
    if (n)
        std::memcpy(out.text, in.text, n);
    out.text[n] = '\0';
    out.length = n;
}

void MakeSentenceView(N183Msg_s& msg, N183MsgView_s& out)
{
    out.timeStamp = msg.timeStamp;
    out.length = msg.length;
    out.capacity = ZCOMMS_N183_TEXT_CAPACITY;
    out.text = msg.text;
}

void SplitSentence(N183MsgView_s& view, N183Fields_s& out)
{
    out = N183Fields_s{};
    out.view = &view;
    if (!view.text || view.capacity == 0)
        return;

    char* text = view.text;
    // The last position that may hold a character of the sentence; a zero byte goes there, so
    // the last field and a short formatter end inside the buffer.
    const uint32_t limit = std::min(view.length, view.capacity - 1);
    text[limit] = '\0';
    auto at = [&](uint32_t i) { return i < limit ? text[i] : '\0'; };

    out.startChar = at(0);
    out.talker[0] = at(1);
    uint32_t formatterOffset = 3;
    if (out.talker[0] == 'P') {
        formatterOffset = 2;
    } else {
        out.talker[1] = at(2);
    }
    out.formatterOffset = static_cast<uint8_t>(std::min(formatterOffset, limit));

    bool pending = false;
    bool stop = false;
    // Each field start is recorded one step after its comma, at the next character. For
    // "$GPRMC,1,2*7A", fields start at 7 and 9, and the '*' at 10 ends the split.
    for (uint32_t i = out.formatterOffset; i < limit && !stop; ++i) {
        if (pending) {
            if (i > UINT8_MAX)
                break;
            out.fieldStarts[out.fieldCount++] = static_cast<uint8_t>(i);
            pending = false;
            stop = out.fieldCount == kN183MaxFields;
        }
        if (text[i] == ',') {
            text[i] = '\0';
            pending = true;
        } else if (text[i] == '*') {
            text[i] = '\0';
            stop = true;
        }
    }
}

const char* N183FieldText(const N183Fields_s& fields, unsigned index)
{
    if (index >= fields.fieldCount || !fields.view || !fields.view->text)
        return nullptr;
    return fields.view->text + fields.fieldStarts[index];
}

const N183SentenceDef_s* FindSentenceDef(const char* formatter)
{
    if (!formatter)
        return nullptr;
    const N183SentenceDef_s* rows = N183SentenceTableHeader.rows;
    uint32_t lo = 0;
    uint32_t hi = N183SentenceTableHeader.rowCount;
    // The rows must be in strcmp order of their formatters. lo is set to mid, not mid + 1, so the
    // lo == mid and hi == mid checks end a search that can no longer narrow.
    while (lo != hi) {
        const uint32_t mid = (lo + hi) / 2;
        const int order = std::strcmp(formatter, rows[mid].key + kN183KeyFormatterOffset);
        if (order == 0)
            return &rows[mid];
        if (order > 0) {
            if (lo == mid)
                return nullptr;
            lo = mid;
        } else {
            if (hi == mid)
                return nullptr;
            hi = mid;
        }
    }
    return nullptr;
}

namespace VexLib {

CN183Lib::~CN183Lib() = default;

namespace {
CN183Lib g_n183Lib;
}

}  // namespace VexLib
