/*
 * Turns the frames' client widths into space-separated text and back. Writing puts a space after
 * each width and writes negatives as 0. Parsing allows any run of spaces but rejects the whole
 * text on a bad or negative token, or on the wrong number of tokens.
 */
#include "ui/session/codec/split_clients.h"

#include <algorithm>
#include <charconv>

namespace ui::session {

std::string SplitClientsText(std::span<const int32_t> widths)
{
    std::string text;
    for (int32_t width : widths)
        text += std::to_string(width > 0 ? width : 0) + " ";
    return text;
}

std::vector<int32_t> ParseSplitClients(std::string_view text, std::size_t frames)
{
    std::vector<int32_t> widths;
    std::size_t at = 0;
    while (true) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string_view::npos)
            break;
        // On the last token find gives npos, which min turns into the text's end.
        const std::size_t end = std::min(text.find(' ', at), text.size());
        int32_t width = 0;
        const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, width);
        if (error != std::errc() || stop != text.data() + end || width < 0 || widths.size() == frames)
            return {};
        widths.push_back(width);
        at = end;
    }
    if (widths.size() != frames)
        return {};
    return widths;
}

}  // namespace ui::session
