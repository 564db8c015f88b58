/*
 * Checks CDecodeTreeWriter, which turns decoded text lines into items of an IDecodeTreeSink: the
 * first line becomes the root and later lines become children of the root. A plain decode clears
 * the sink and rebuilds it. A decode bracketed by StartRefresh and EndRefresh instead compares
 * each line with the one kept from before and updates the sink in place, appending or trimming at
 * the tail. Lines() returns the writer's own copy, which must match what the sink shows.
 * StrictMock tests pin the exact sink calls, while RecordingSink replays calls into a list so that
 * refresh sequences can be compared.
 */
#include "protocol/decode_tree_writer.h"
#include "tests/protocol/mock_decode_tree_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::StrictMock;

using MockSink = MockDecodeTreeSink;

// Mirrors a decoder: BeginDecode, then AddRootLine for the first line and AddLine for the rest. An
// empty list only calls BeginDecode.
void Decode(CDecodeTreeWriter& w, const std::vector<const char*>& lines)
{
    w.BeginDecode();
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k == 0)
            w.AddRootLine(lines[k]);
        else
            w.AddLine(lines[k]);
    }
}

// InSequence demands the clear first, then the root, then the children in order. StrictMock fails
// on any other call.
TEST(CDecodeTreeWriter, FirstDecodeBuildsRootThenChildren)
{
    StrictMock<MockSink> sink;
    {
        InSequence order;
        EXPECT_CALL(sink, DeleteAllItems());
        EXPECT_CALL(sink, InsertRootItem(std::string_view("root")));
        EXPECT_CALL(sink, InsertChildOfRoot(std::string_view("a")));
        EXPECT_CALL(sink, InsertChildOfRoot(std::string_view("b")));
    }
    CDecodeTreeWriter w(&sink);
    Decode(w, {"root", "a", "b"});
    EXPECT_THAT(w.Lines(), ElementsAre("root", "a", "b"));
}

TEST(CDecodeTreeWriter, RefreshRewritesOnlyChangedLines)
{
    StrictMock<MockSink> sink;
    EXPECT_CALL(sink, DeleteAllItems());
    EXPECT_CALL(sink, InsertRootItem(testing::_));
    EXPECT_CALL(sink, InsertChildOfRoot(testing::_)).Times(2);
    CDecodeTreeWriter w(&sink);
    Decode(w, {"root", "a", "b"});

    EXPECT_CALL(sink, SetItemText(2, std::string_view("B")));
    w.StartRefresh();
    Decode(w, {"root", "a", "B"});
    EXPECT_THAT(w.Lines(), ElementsAre("root", "a", "B"));
}

// Keeps the items as a tree view would and notes every change made to them.
class RecordingSink : public IDecodeTreeSink {
public:
    void DeleteAllItems() override
    {
        items.clear();
        changes.push_back("clear");
    }
    void InsertRootItem(std::string_view text) override
    {
        items.emplace_back(text);
        changes.push_back("root " + std::string(text));
    }
    void InsertChildOfRoot(std::string_view text) override
    {
        items.emplace_back(text);
        changes.push_back("child " + std::string(text));
    }
    void SetItemText(size_t item, std::string_view text) override
    {
        // at() throws on a missing index, so a bad index from the writer fails the test instead of
        // corrupting memory.
        items.at(item).assign(text);
        changes.push_back("set " + std::to_string(item) + " " + std::string(text));
    }
    void DeleteItemsFrom(size_t first) override
    {
        // This is clamped because the writer may ask to delete from a position past the last item.
        items.resize(std::min(first, items.size()));
        changes.push_back("delete from " + std::to_string(first));
    }

    std::vector<std::string> items;
    std::vector<std::string> changes;
};

struct RefreshCase {
    const char* name;
    std::vector<const char*> first;
    std::vector<std::vector<const char*>> refreshes;
    std::vector<std::string> shown;    // after the last refresh
    std::vector<std::string> changes;  // made by the last refresh
    // This is the value EndRefresh returns after the last refresh, which is the number of lines
    // that refresh reached.
    size_t reached;
};

// For example, refreshing "r a b" with just "R" sets item 0, then EndRefresh deletes from 1 and
// returns 1. After an empty first decode, a refresh must insert a root rather than set item 0.
TEST(CDecodeTreeWriter, RefreshAppendsAndRemovesAtTheTailAndSaysHowFarItReached)
{
    const std::vector<RefreshCase> cases = {
        {"unchanged lines touch nothing", {"r", "a", "b"}, {{"r", "a", "b"}}, {"r", "a", "b"}, {}, 3},
        {"one changed line", {"r", "a", "b"}, {{"r", "a", "B"}}, {"r", "a", "B"}, {"set 2 B"}, 3},
        {"fewer lines remove the unreached tail",
         {"r", "a", "b"}, {{"R"}}, {"R"}, {"set 0 R", "delete from 1"}, 1},
        {"more lines append after the last child",
         {"r", "a"}, {{"r", "A", "c", "d"}}, {"r", "A", "c", "d"}, {"set 1 A", "child c", "child d"}, 4},
        {"appended lines are refreshed in place later",
         {"r"}, {{"r", "x", "y"}, {"r", "x", "Y"}}, {"r", "x", "Y"}, {"set 2 Y"}, 3},
        {"a refresh without lines removes the root too", {"r", "a"}, {{}}, {}, {"delete from 0"}, 0},
        {"lines after an empty decode start with a root", {}, {{"r", "a"}}, {"r", "a"}, {"root r", "child a"}, 2},
        {"grow, then shrink back", {"r", "s1"}, {{"r", "s1", "s2", "s3"}, {"r", "s1"}}, {"r", "s1"},
         {"delete from 2"}, 2},
    };
    for (const RefreshCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        CDecodeTreeWriter w(&sink);
        Decode(w, c.first);
        size_t reached = 0;
        for (const auto& refresh : c.refreshes) {
            // Only the last refresh's changes are compared, so the log is cleared before each
            // refresh.
            sink.changes.clear();
            w.StartRefresh();
            Decode(w, refresh);
            reached = w.EndRefresh();
        }
        EXPECT_EQ(sink.items, c.shown);
        EXPECT_EQ(sink.changes, c.changes);
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(std::vector<std::string>(w.Lines().begin(), w.Lines().end()), c.shown);
    }
}

// With no sink, the writer still keeps its lines, and a later plain decode replaces them.
TEST(CDecodeTreeWriter, WorksWithoutASink)
{
    CDecodeTreeWriter w;
    Decode(w, {"x", "y"});
    Decode(w, {"z"});
    EXPECT_THAT(w.Lines(), ElementsAre("z"));
}

}  // namespace
