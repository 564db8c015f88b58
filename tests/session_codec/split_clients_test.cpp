/*
 * Checks that split-client widths are written as decimal numbers, each followed by a space, and
 * are read back only when the text holds exactly one whole, non-negative number for each frame.
 * Anything else gives an empty list.
 */
#include "ui/session/codec/split_clients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ui::session::ParseSplitClients;
using ui::session::SplitClientsText;

TEST(SplitClients, EachFramesWidthIsWrittenInTurnAndReadBack)
{
    const std::vector<int32_t> widths = {1916, 768, 0};
    const std::string text = SplitClientsText(widths);
    EXPECT_EQ(text, "1916 768 0 ");
    EXPECT_EQ(ParseSplitClients(text, 3), widths);
    // A negative width is written as 0.
    EXPECT_EQ(SplitClientsText(std::vector<int32_t>{-4}), "0 ");
    EXPECT_EQ(ParseSplitClients("", 0), std::vector<int32_t>{});
}

// Cases with too few numbers, too many numbers, stray letters, a minus or plus sign, a decimal
// point, or a value too big for 32 bits each give an empty list.
TEST(SplitClients, ATextThatIsNotOneWholeNumberForEachFrameGivesNone)
{
    const struct {
        const char* text;
        std::size_t frames;
    } cases[] = {
        {"", 1},           {"1916 ", 2},         {"1916 768 ", 1},  {"1916 x ", 2},        {"1916 -5 ", 2},
        {"19a16 ", 1},     {"1916.5 ", 1},       {"+1916 ", 1},     {"99999999999 ", 1},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ParseSplitClients(c.text, c.frames).empty()) << '"' << c.text << "\" for " << c.frames;
    // Runs of spaces and a missing trailing space are still accepted.
    EXPECT_EQ(ParseSplitClients("  1916   768", 2), (std::vector<int32_t>{1916, 768}));
}

}  // namespace
