/*
 * Checks that CDetailTree always shows exactly the lines a fresh, independent decode writes, by
 * comparing the tree with FreshN2K or FreshN183, which run the same decoders into their own
 * CDecodeTreeWriter. DetailFixture reproduces the live path: Receive hands a message to a stock,
 * the stock's Updated signal calls the view's OnN2KEntryUpdated or OnN183EntryUpdated, and ShowN2K
 * or ShowN183 reads a stored entry and asks the view to show it. Beyond content, the tests pin
 * down that refreshes reuse the existing items (compared by pointer through Items) and keep the
 * user's expansion and scroll. They also check that the shown entry is named by store and index,
 * that clears and failed decodes reset that name, that an overlong sentence is cut, and that
 * columns widen to fit.
 */
#include "ui/views/detail/detail_tree.h"

#include "link/model/stock.h"
#include "protocol/n183_decode.h"
#include "protocol/n2k_decode.h"
#include "tests/protocol/n2k_test_bytes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalSpy>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Priority 6, destination 255 and source 3 by default; length comes from the data's size, and the
// caller keeps the data within msg.data, since the copy has no bound of its own.
N2KMsg_s N2K(uint32_t pgn, const std::vector<uint8_t>& data, uint8_t source = 3)
{
    N2KMsg_s msg{};
    msg.pgn = pgn;
    msg.priority = 6;
    msg.source = source;
    msg.destination = 255;
    msg.length = static_cast<uint32_t>(data.size());
    std::copy(data.begin(), data.end(), msg.data);
    return msg;
}

// The length records the whole text's size while the copy stops at the buffer's size, so a text
// longer than msg.text leaves length above what was copied.
N183Msg_s N183(const std::string& text)
{
    N183Msg_s msg{};
    msg.length = static_cast<uint32_t>(text.size());
    std::memcpy(msg.text, text.data(), std::min(text.size(), sizeof msg.text));
    return msg;
}

// Payload in TestBytes order: the SID byte, a 16-bit heading, two signed 16-bit zeros and a
// closing byte.
std::vector<uint8_t> Heading(unsigned sid, unsigned heading)
{
    return TestBytes().U8(sid).U16(heading).I16(0).I16(0).U8(0xFC);
}

// After three header bytes (the last being the count), each satellite gets a record whose id, two
// middle fields and SNR all grow with i. Every satellite line therefore differs; count 2 with the
// default gives ids 1 and 2 with SNR 3000 and 3001.
std::vector<uint8_t> Sats(unsigned count, unsigned snr = 3000)
{
    TestBytes b;
    b.U8(1).U8(0xFD).U8(count);
    for (unsigned i = 0; i < count; ++i)
        b.U8(i + 1).I16(2000 + i * 900).U16(i * 5200).I16(snr + i).I32(0).U8(0xF2);
    return b;
}

QStringList ToStrings(const std::vector<std::string>& lines)
{
    QStringList out;
    for (const std::string& line : lines)
        out << QString::fromLatin1(line.c_str());
    return out;
}

// The reference lines for an N2K message, decoded without the view, so the tree is compared with
// what a first decode writes.
QStringList FreshN2K(const N2KMsg_s& msg)
{
    CDecodeTreeWriter writer;
    DecodeN2KToTree(writer, N2KMsgView_s{msg.timeStamp, msg.pgn, msg.priority, msg.source, msg.destination,
                                         msg.length, 224, msg.data});
    return ToStrings(writer.Lines());
}

QStringList FreshN183(std::string text)
{
    // The text is cut to at most 299 characters before it is stored: the 300-character sentence
    // used below becomes 299, and a 50-character one is left whole.
    text.resize(std::min<size_t>(text.size(), 299));
    N183Msg_s msg = N183(text);
    N183MsgView_s view;
    MakeSentenceView(msg, view);
    CDecodeTreeWriter writer;
    DecodeN183ToTree(writer, view);
    return ToStrings(writer.Lines());
}

// The root's text, then its children's; every further top-level item too, so a stray one shows.
QStringList Shown(const QTreeWidget& tree)
{
    QStringList lines;
    for (int t = 0; t < tree.topLevelItemCount(); ++t) {
        const QTreeWidgetItem* top = tree.topLevelItem(t);
        lines << top->text(0);
        for (int c = 0; c < top->childCount(); ++c)
            lines << top->child(c)->text(0);
    }
    return lines;
}

// Only the root and its direct children, by pointer: equal vectors across a refresh prove the
// items were rewritten in place, not rebuilt. The vector is empty when the tree has no root.
std::vector<const QTreeWidgetItem*> Items(const QTreeWidget& tree)
{
    std::vector<const QTreeWidgetItem*> items;
    if (tree.topLevelItemCount() == 0)
        return items;
    items.push_back(tree.topLevelItem(0));
    for (int c = 0; c < tree.topLevelItem(0)->childCount(); ++c)
        items.push_back(tree.topLevelItem(0)->child(c));
    return items;
}

// The stores feed the tree as the detailed view wires them.
struct DetailFixture {
    // The lambdas capture this and the stocks are given the functions' addresses, so both live as
    // fields for as long as the fixture. The int return only fills the signal's signature.
    DetailFixture()
    {
        n2kUpdated = [this](const N2KMsg_s& msg, int index) {
            view.OnN2KEntryUpdated(msg, index);
            return 0;
        };
        n183Updated = [this](const N183Msg_s& msg, int index) {
            view.OnN183EntryUpdated(msg, index);
            return 0;
        };
        n2k.Updated.Connect(&n2kUpdated);
        n183.Updated.Connect(&n183Updated);
    }

    void Receive(N2KMsg_s msg) { n2k.OnMessage(msg); }
    void Receive(N183Msg_s msg) { n183.OnMessage(msg); }
    // at() throws for an index the stock has not reached; the stored message is shown with its own
    // index, as the detailed view passes it.
    void ShowN2K(int index) { view.ShowN2KMessage(n2k.entries.at(static_cast<size_t>(index)).message, index); }
    void ShowN183(int index) { view.ShowN183Message(n183.entries.at(static_cast<size_t>(index)).message, index); }

    N2KStock n2k;
    N183Stock n183;
    CDetailTree view;
    boost::function<int(const N2KMsg_s&, int)> n2kUpdated;
    boost::function<int(const N183Msg_s&, int)> n183Updated;
};

TEST(CDetailTree, FirstShowExpandsTheRootAndRefreshesRewriteOnlyChangedLinesInPlace)
{
    DetailFixture f;
    f.Receive(N2K(127250, Heading(1, 15708)));
    f.ShowN2K(0);
    EXPECT_EQ(Shown(f.view), FreshN2K(N2K(127250, Heading(1, 15708))));
    ASSERT_EQ(f.view.topLevelItemCount(), 1);
    EXPECT_TRUE(f.view.topLevelItem(0)->isExpanded());
    EXPECT_EQ(f.view.ShownStore(), DetailStore_e::N2K);
    EXPECT_EQ(f.view.ShownIndex(), 0);

    const auto items = Items(f.view);
    // Collapsing first proves that a refresh leaves the user's expansion alone.
    f.view.collapseItem(f.view.topLevelItem(0));
    // Counting dataChanged shows that only lines whose text changes are rewritten.
    QSignalSpy changes(f.view.model(), &QAbstractItemModel::dataChanged);
    f.Receive(N2K(127250, Heading(2, 15708)));
    f.Receive(N2K(127250, Heading(2, 15708)));
    f.Receive(N2K(127250, Heading(3, 0xFFFF)));
    EXPECT_EQ(Shown(f.view), FreshN2K(N2K(127250, Heading(3, 0xFFFF))));
    // Same pointers after three refreshes: no item was created or deleted.
    EXPECT_EQ(Items(f.view), items);
    EXPECT_FALSE(f.view.topLevelItem(0)->isExpanded());
    // The SID twice, the heading once; the repeated message changes nothing.
    EXPECT_EQ(changes.count(), 3);

    // Asking for the entry already shown leaves the tree as the user has it.
    f.ShowN2K(0);
    EXPECT_EQ(Items(f.view), items);
    EXPECT_FALSE(f.view.topLevelItem(0)->isExpanded());

    // Another entry is built afresh, its root expanded.
    f.Receive(N2K(129540, Sats(1)));
    f.ShowN2K(1);
    EXPECT_EQ(Shown(f.view), FreshN2K(N2K(129540, Sats(1))));
    EXPECT_TRUE(f.view.topLevelItem(0)->isExpanded());
    // Showing with index -1 leaves the shown index at 1, so -1 does not replace the name of the
    // entry shown.
    f.view.ShowN2KMessage(f.n2k.entries[0].message, -1);
    EXPECT_EQ(f.view.ShownIndex(), 1);
}

TEST(CDetailTree, SatelliteCountChangesAppendAndRemoveLinesAtTheTailKeepingTheScroll)
{
    DetailFixture f;
    // A short view, so the rows overflow and the vertical scroll bar has a range.
    f.view.resize(400, 120);
    f.view.show();
    f.Receive(N2K(129540, Sats(3)));
    f.ShowN2K(0);
    // Item views lay out their rows later, on the event loop.
    QCoreApplication::processEvents();
    f.view.verticalScrollBar()->setValue(4);
    ASSERT_EQ(f.view.verticalScrollBar()->value(), 4);

    // Growing twice, shrinking to 1 and then to none, growing again, then repeating 4. The SNR
    // changes with the count, so the lines differ between counts.
    for (unsigned count : {5u, 6u, 1u, 0u, 4u, 4u}) {
        SCOPED_TRACE(count);
        const std::vector<const QTreeWidgetItem*> before = Items(f.view);
        const int scroll = f.view.verticalScrollBar()->value();
        f.Receive(N2K(129540, Sats(count, 3000 + count)));
        QCoreApplication::processEvents();
        const QStringList expected = FreshN2K(N2K(129540, Sats(count, 3000 + count)));
        EXPECT_EQ(Shown(f.view), expected);
        const std::vector<const QTreeWidgetItem*> after = Items(f.view);
        const size_t kept = std::min(before.size(), after.size());
        // The items both trees share keep their pointers, so lines are only added or removed at
        // the end.
        EXPECT_TRUE(std::equal(after.begin(), after.begin() + static_cast<long>(kept), before.begin()));
        EXPECT_TRUE(f.view.topLevelItem(0)->isExpanded());
        // The scroll is checked only when no line went away, since fewer rows may shorten the
        // range and lower the value.
        if (after.size() >= before.size()) {
            EXPECT_EQ(f.view.verticalScrollBar()->value(), scroll);
        }
    }
}

TEST(CDetailTree, AGsvWhoseSatelliteCountGrowsAndShrinksShowsEachSentenceWhole)
{
    const std::string four = "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74";
    const std::string two = "$GPGSV,3,3,11,22,42,067,42,24,14,311,43*7F";
    const std::string three = "$GPGSV,3,2,11,14,25,170,00,16,57,208,39,18,67,296,40*7E";
    DetailFixture f;
    f.Receive(N183(two));
    f.ShowN183(0);
    EXPECT_EQ(Shown(f.view), FreshN183(two));
    const QTreeWidgetItem* root = f.view.topLevelItem(0);
    for (const std::string& text : {four, two, three, four}) {
        SCOPED_TRACE(text);
        f.Receive(N183(text));
        EXPECT_EQ(Shown(f.view), FreshN183(text));
        // The root stays the same item while the satellite count moves up and down.
        EXPECT_EQ(f.view.topLevelItem(0), root);
    }
    // Proves the sentences really differ in line count, so the loop exercises both growth and
    // shrinking.
    EXPECT_NE(FreshN183(four).size(), FreshN183(two).size());
}

TEST(CDetailTree, AnEntryIsNamedByItsStoreAsWellAsItsIndex)
{
    DetailFixture f;
    f.Receive(N2K(127250, Heading(1, 100)));
    f.Receive(N183("$GPGSV,3,3,11,22,42,067,42,24,14,311,43*7F"));
    f.ShowN2K(0);
    // Entry 0 of each store exists, so only the store tells them apart.
    const QStringList heading = FreshN2K(N2K(127250, Heading(1, 100)));

    // Entry 0 of the other store neither refreshes nor counts as already shown.
    f.Receive(N183("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74"));
    EXPECT_EQ(Shown(f.view), heading);
    f.ShowN183(0);
    EXPECT_EQ(f.view.ShownStore(), DetailStore_e::N183);
    EXPECT_EQ(Shown(f.view), FreshN183("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74"));

    const QStringList gsv = Shown(f.view);
    f.Receive(N2K(127250, Heading(2, 200)));
    // An update of N2K entry 0 while N183 entry 0 is shown leaves the tree alone.
    EXPECT_EQ(Shown(f.view), gsv);
    f.ShowN2K(0);
    EXPECT_EQ(Shown(f.view), FreshN2K(N2K(127250, Heading(2, 200))));
}

TEST(CDetailTree, ClearingShowsNothingUntilAnEntryIsShownAgain)
{
    DetailFixture f;
    f.Receive(N2K(127250, Heading(1, 100)));
    f.ShowN2K(0);
    f.view.OnClear();
    // After OnClear no root remains and the shown name is reset, so the next update finds nothing
    // to refresh.
    EXPECT_EQ(f.view.topLevelItemCount(), 0);
    EXPECT_EQ(f.view.ShownIndex(), -1);
    EXPECT_EQ(f.view.ShownStore(), DetailStore_e::None);
    f.Receive(N2K(127250, Heading(2, 100)));
    EXPECT_EQ(f.view.topLevelItemCount(), 0);
    f.ShowN2K(0);
    EXPECT_EQ(Shown(f.view), FreshN2K(N2K(127250, Heading(2, 100))));
}

TEST(CDetailTree, AFailedFirstDecodeKeepsItsLinesButShowsNothing)
{
    DetailFixture f;
    // No definition: the decode clears the tree first.
    f.Receive(N2K(127250, Heading(1, 100)));
    f.ShowN2K(0);
    // This PGN with eight zero bytes is the failing decode that empties the tree and resets the
    // shown index.
    f.Receive(N2K(127249, TestBytes().Fill(0, 8)));
    f.ShowN2K(1);
    EXPECT_EQ(f.view.topLevelItemCount(), 0);
    EXPECT_EQ(f.view.ShownIndex(), -1);

    // Data ending inside a field: the lines so far stay, unrefreshed.
    const N2KMsg_s cut = N2K(127250, TestBytes().U8(1).U8(0x10), 9);
    f.Receive(cut);
    f.ShowN2K(2);
    const QStringList partial = FreshN2K(cut);
    EXPECT_FALSE(partial.isEmpty());
    EXPECT_EQ(Shown(f.view), partial);
    // The failure leaves the index at -1, so the later update of this entry does not refresh the
    // partial lines.
    EXPECT_EQ(f.view.ShownIndex(), -1);
    // The stock's entry 2 takes this message, as the ShowN2K(2) below shows.
    f.Receive(N2K(127250, Heading(5, 100), 9));
    EXPECT_EQ(Shown(f.view), partial);

    // Asked again, it decodes afresh.
    f.ShowN2K(2);
    EXPECT_EQ(Shown(f.view), FreshN2K(N2K(127250, Heading(5, 100), 9)));
    EXPECT_EQ(f.view.ShownIndex(), 2);
}

TEST(CDetailTree, ASentenceOfTheLongestLengthOrClaimingMoreIsDecodedCutAndTerminated)
{
    // Exactly 300 characters, from which the copy fills msg.text.
    std::string longest = "$GPTXT,01,01,02,";
    longest.resize(300, 'A');
    // Lengths that are equal to, above and far above the text must all give the same cut decode as
    // the 299-character reference.
    for (uint32_t claimed : {300u, 350u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        DetailFixture f;
        N183Msg_s msg{};
        std::memcpy(msg.text, longest.data(), sizeof msg.text);
        msg.length = claimed;
        // The record goes straight to the view: the store keeps its own, cut copy.
        f.view.ShowN183Message(msg, 0);
        EXPECT_EQ(Shown(f.view), FreshN183(longest));
        // A refresh of the shown entry goes through the same cut.
        f.view.OnN183EntryUpdated(msg, 0);
        EXPECT_EQ(Shown(f.view), FreshN183(longest));
    }
}

// The lines a decode shows, each measured against the room the tree gives it: its item's whole
// size as the item delegate asks for it, and at least its text's width in the tree's font.
void ExpectEveryLineWhole(const CDetailTree& tree)
{
    const QFontMetrics metrics(tree.font());
    for (const QTreeWidgetItem* item : Items(tree)) {
        SCOPED_TRACE(item->text(0).toStdString());
        const QRect room = tree.visualItemRect(item);
        // The visual rect must hold the delegate's size hint and be strictly wider than the text's
        // advance in the tree's font.
        EXPECT_GE(room.width(), tree.sizeHintForIndex(tree.indexFromItem(item)).width());
        EXPECT_GT(room.width(), metrics.horizontalAdvance(item->text(0)));
    }
}

TEST(CDetailTree, EveryLineShowsWholeAndALineWiderThanTheViewScrollsSideways)
{
    DetailFixture f;
    // Narrower than the satellite lines, so the column has to outgrow the viewport.
    f.view.resize(180, 300);
    f.view.show();
    f.Receive(N2K(129540, Sats(2)));
    f.ShowN2K(0);
    QCoreApplication::processEvents();
    ExpectEveryLineWhole(f.view);

    // Lines a refresh rewrites, adds or removes: the column follows the widest.
    for (unsigned count : {6u, 1u, 3u}) {
        SCOPED_TRACE(count);
        f.Receive(N2K(129540, Sats(count, 0x7FFF - count)));
        QCoreApplication::processEvents();
        ExpectEveryLineWhole(f.view);
    }

    QScrollBar& sideways = *f.view.horizontalScrollBar();
    // A positive maximum shows the column is wider than the view.
    ASSERT_GT(sideways.maximum(), 0);
    const QTreeWidgetItem* root = f.view.topLevelItem(0);
    const int left = f.view.visualItemRect(root).left();
    sideways.setValue(sideways.maximum());
    // Scrolling to the maximum moves the root left by exactly that many pixels, and its right edge
    // stays at or past the viewport's left edge.
    EXPECT_EQ(f.view.visualItemRect(root).left(), left - sideways.maximum());
    EXPECT_GE(f.view.visualItemRect(root).right(), 0);

    // A larger font widens every line.
    QFont larger = f.view.font();
    // Half as large again, so every advance grows and the column has to widen.
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    f.view.setFont(larger);
    QCoreApplication::processEvents();
    ExpectEveryLineWhole(f.view);

    // Wide enough for every line, the view has nothing to scroll.
    f.view.resize(3000, 300);
    QCoreApplication::processEvents();
    // At 3000 pixels no line is wider than the viewport, so the horizontal range collapses to 0.
    EXPECT_EQ(sideways.maximum(), 0);
}

}  // namespace
