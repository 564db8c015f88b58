// Reading of one arbitrary port map text, and of what a save of it writes, with the checks that
// must hold for any bytes at all.
// Shared by the fuzz target and the example texts of the ordinary suite.
#pragma once

#include "platform/port_map.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Returns the first broken rule, or an empty text.
inline std::string ExercisePortMap(const uint8_t* input, size_t size)
{
    // An exact-size heap copy, so AddressSanitizer sees a read of even one byte too many.
    const std::vector<char> bytes(input, input + size);
    const std::string_view text(bytes.data(), bytes.size());
    std::vector<platform::UnreadMapLine> unread;
    std::vector<std::string> kept;
    const platform::PortNumberMap map = platform::PortNumberMap::Parse(text, &unread, &kept);

    size_t lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find('\n', at);
        at = end == std::string_view::npos ? text.size() : end + 1;
    }
    if (map.Entries().size() + kept.size() > lines)
        return "more entries and kept lines than lines";
    if (unread.size() > kept.size())
        return "an unread line is not kept";
    int previous = 0;
    for (const platform::UnreadMapLine& line : unread) {
        if (line.line <= previous || static_cast<size_t>(line.line) > lines)
            return "unread line " + std::to_string(line.line) + " out of order or beyond the text";
        if (line.why.empty())
            return "unread line " + std::to_string(line.line) + " without a reason";
        previous = line.line;
    }
    std::set<std::string> identities;
    for (const auto& [n, identity] : map.Entries()) {
        if (n < platform::kFirstPortNumber || n > platform::kLastPortNumber)
            return "number " + std::to_string(n) + " kept";
        if (identity.empty() || identity.find_first_of("\t\r\n") != std::string::npos)
            return "device path of number " + std::to_string(n) + " kept with a line break or tab";
        if (!identities.insert(identity).second)
            return "one device kept under two numbers";
        if (map.NumberOf(identity) != n || map.IdentityOf(n) != identity)
            return "number " + std::to_string(n) + " does not look up both ways";
    }

    std::vector<platform::UnreadMapLine> again;
    if (!(platform::PortNumberMap::Parse(map.Text(), &again) == map) || !again.empty())
        return "the map's own text does not read back as the same map";

    // What a save writes: a line that was not an entry stays one, byte for byte.
    std::string saved = map.Text();
    for (const std::string& line : kept)
        saved += line;
    std::vector<platform::UnreadMapLine> unreadAgain;
    std::vector<std::string> keptAgain;
    if (!(platform::PortNumberMap::Parse(saved, &unreadAgain, &keptAgain) == map))
        return "a saved map with its kept lines does not read back as the same map";
    if (keptAgain != kept)
        return "a saved map does not read back the same kept lines";
    if (unreadAgain.size() != unread.size())
        return "a saved map does not skip the lines its reading skipped";
    return {};
}
