// Sentences as the program's callers hand them over, for the NMEA 0183 tests.
#pragma once

#include "protocol/n183_sentence.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

// Copied into a zeroed 300-byte buffer (at most 300 bytes of it), with the text's own length,
// as the detailed view and the message store do.
struct SentenceBuffer {
    explicit SentenceBuffer(std::string_view text)
    {
        const size_t n = std::min(text.size(), sizeof msg.text);
        std::memcpy(msg.text, text.data(), n);
        view = {0, static_cast<uint32_t>(text.size()), sizeof msg.text, msg.text};
    }
    N183Msg_s msg{};
    N183MsgView_s view{};
};

// A heap buffer of exactly the text's size, without a zero byte after it, so AddressSanitizer
// reports a read or write of even one byte past it.
struct ExactBuffer {
    explicit ExactBuffer(std::string_view text, uint32_t length) : bytes(text.begin(), text.end())
    {
        view = {0, length, static_cast<uint32_t>(bytes.size()), bytes.data()};
    }
    explicit ExactBuffer(std::string_view text) : ExactBuffer(text, static_cast<uint32_t>(text.size())) {}
    std::vector<char> bytes;
    N183MsgView_s view{};
};
