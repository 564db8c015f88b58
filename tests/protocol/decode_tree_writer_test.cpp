#include "decode_tree_writer.h"
#include "mock_decode_tree_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::InSequence;
using ::testing::StrictMock;

using MockSink = MockDecodeTreeSink;

void Decode(CDecodeTreeWriter& w, std::initializer_list<const char*> lines)
{
    w.BeginDecode();
    bool first = true;
    for (const char* line : lines) {
        if (first)
            w.AddRootLine(line);
        else
            w.AddLine(line);
        first = false;
    }
}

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

TEST(CDecodeTreeWriter, RefreshWithFewerLinesKeepsTheRestAndWithMoreDropsTheExtra)
{
    StrictMock<MockSink> sink;
    EXPECT_CALL(sink, DeleteAllItems());
    EXPECT_CALL(sink, InsertRootItem(testing::_));
    EXPECT_CALL(sink, InsertChildOfRoot(testing::_)).Times(2);
    CDecodeTreeWriter w(&sink);
    Decode(w, {"root", "a", "b"});

    EXPECT_CALL(sink, SetItemText(0, std::string_view("ROOT")));
    w.StartRefresh();
    Decode(w, {"ROOT"});
    EXPECT_THAT(w.Lines(), ElementsAre("ROOT", "a", "b"));

    EXPECT_CALL(sink, SetItemText(1, std::string_view("A")));
    w.StartRefresh();
    Decode(w, {"ROOT", "A", "b", "c", "d"});
    EXPECT_THAT(w.Lines(), ElementsAre("ROOT", "A", "b"));
}

TEST(CDecodeTreeWriter, WorksWithoutASink)
{
    CDecodeTreeWriter w;
    Decode(w, {"x", "y"});
    Decode(w, {"z"});
    EXPECT_THAT(w.Lines(), ElementsAre("z"));
}

}  // namespace
