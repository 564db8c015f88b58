// Split and decode of one arbitrary input, with the checks that must hold for any bytes at all.
// Shared by the fuzz target and the deterministic sweep of the ordinary suite.
#pragma once

#include "protocol/n183_decode.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The first byte chooses how the view's length relates to its buffer; the rest is the text, in a
// heap buffer of exactly its size with no zero byte after it. Returns the first broken rule, or
// an empty text.
inline std::string ExerciseN183(const uint8_t* input, size_t size)
{
    if (size == 0)
        return {};
    const uint8_t mode = input[0];
    const std::vector<char> original(input + 1, input + size);
    const uint32_t capacity = static_cast<uint32_t>(original.size());
    uint32_t length = capacity;
    switch (mode % 4) {
    case 1: length = capacity ? mode % capacity : 0; break;
    case 2: length = capacity + 1000; break;
    case 3: length = 300; break;
    default: break;
    }

    std::vector<char> bytes = original;
    N183MsgView_s view{0, length, capacity, bytes.data()};
    CDecodeTreeWriter writer;
    const bool result = DecodeN183ToTree(writer, view);
    if (bytes != original)
        return "decode changed the caller's text";
    if (!result && (capacity < 6 || std::memcmp(bytes.data(), "!PQMVB", 6) != 0))
        return "false for a sentence other than !PQMVB";
    const std::vector<std::string> lines = writer.Lines();
    if (lines.size() > 4 + 2 * kN183MaxFields + 1)
        return "more lines than fields, section headers and a checksum error";
    for (size_t k = 4; k < lines.size(); ++k) {
        if (lines[k].rfind("Field ", 0) != 0 && lines[k].rfind("---- Repeat Section #", 0) != 0 &&
            (k + 1 != lines.size() || lines[k].rfind("Checksum Error: received ", 0) != 0))
            return "unexpected line " + lines[k];
    }
    writer.StartRefresh();
    DecodeN183ToTree(writer, view);
    if (writer.Lines().size() != lines.size())
        return "a refresh changed the number of lines";

    N183Fields_s fields;
    SplitSentence(view, fields);
    if (capacity == 0)
        return fields.fieldCount == 0 ? std::string() : "fields split out of no text";
    const uint32_t limit = std::min(length, capacity - 1);
    auto terminatedFrom = [&](uint32_t start) {
        return start <= limit && std::memchr(bytes.data() + start, '\0', capacity - start) != nullptr;
    };
    if (!terminatedFrom(fields.formatterOffset))
        return "formatter not terminated inside the text";
    if (fields.fieldCount > kN183MaxFields)
        return "too many fields";
    for (unsigned k = 0; k < fields.fieldCount; ++k) {
        if (fields.fieldStarts[k] >= limit || !terminatedFrom(fields.fieldStarts[k]))
            return "field " + std::to_string(k) + " outside the text or not terminated";
    }

    std::string armoured(original.begin(), original.end());
    uint8_t out[kSixBitBufferSize];
    unsigned count = 0;
    const int status = UnarmourSixBit(armoured.c_str(), out, count);
    if ((status != 0 && status != kSixBitBufferFull) || count > kSixBitBufferSize)
        return "six-bit unpacking out of bounds";
    return {};
}
