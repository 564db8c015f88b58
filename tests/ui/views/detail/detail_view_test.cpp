/*
 * Drives a CDetailedView attached to a CNMEAConnDoc built by DocFixture, checking how entries
 * shown in the view follow the document's stores. Messages enter as the device's decode events
 * (N2KRx, N183Rx) or as a posted batch on the message window, reach the document's stores, and
 * refresh the view's tree only for the store and index it shows. The fixture lists port 7, creates
 * the document and view, runs OnInitialUpdate and then opens port 7, in that order. The destructor
 * drops the view before the document it was built on.
 */
#include "ui/views/detail/detail_view.h"

#include "tests/protocol/n2k_test_bytes.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

class DetailedViewOnADocument : public ui_test::DocFixture {
protected:
    DetailedViewOnADocument()
    {
        MakeServices();
        // OpenPort(7) below needs port 7 in the service's port list.
        services->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        doc = CNMEAConnDoc::Create(*services, library.get());
        view = std::make_unique<CDetailedView>(*doc);
        view->OnInitialUpdate();
        doc->OpenPort(7);
    }
    ~DetailedViewOnADocument() override
    {
        // The view holds the document it was made from, so it goes first.
        view.reset();
        doc.reset();
    }

    static N2KMsg_s Heading(unsigned sid)
    {
        N2KMsg_s msg{};
        msg.pgn = 127250;
        msg.priority = 2;
        msg.source = 3;
        msg.destination = 255;
        const std::vector<uint8_t> data = TestBytes().U8(sid).U16(15708).I16(0).I16(0).U8(0xFC);
        msg.length = static_cast<uint32_t>(data.size());
        std::copy(data.begin(), data.end(), msg.data);
        return msg;
    }
    void ReceiveHeading(unsigned sid)
    {
        N2KMsg_s msg = Heading(sid);
        // Fired on the device's decode event, so the message takes the same path into the store as
        // one from the gateway.
        ui_test::Link(*doc).m_device.m_decodeEvents.N2KRx.Fire(msg);
    }
    void ReceiveSentence(const std::string& text)
    {
        N183Msg_s msg{};
        msg.length = static_cast<uint32_t>(text.size());
        // The caller keeps the text within msg.text; the length is the text's own size.
        std::memcpy(msg.text, text.data(), text.size());
        ui_test::Link(*doc).m_device.m_decodeEvents.N183Rx.Fire(msg);
    }
    void ShowHeading() { view->ShowN2KMessage(doc->N2KMessages().entries.at(0).message, 0); }
    // Child 4 of the root is the SID line in the tests below; the view must be showing something.
    QString Line(int child) const { return view->Tree().topLevelItem(0)->child(child)->text(0); }

    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CDetailedView> view;
};

TEST_F(DetailedViewOnADocument, TheShownEntryFollowsItsStoreAndOnlyItsStore)
{
    ReceiveHeading(1);
    ReceiveSentence("$GPGSV,3,3,11,22,42,067,42,24,14,311,43*7F");
    // Highlighting in the document's selection makes the view show N2K entry 0 without
    // ShowHeading.
    doc->Selection().Highlight(SelectedStore_e::N2K, 0);
    ASSERT_EQ(view->ShownStore(), DetailStore_e::N2K) << "Details follows the connection's highlighted message";
    ShowHeading();
    ASSERT_EQ(view->Tree().topLevelItemCount(), 1);
    EXPECT_EQ(view->Tree().topLevelItem(0)->text(0), "NMEA 2000 PGN: 127250 (0x1F112)");
    EXPECT_EQ(Line(4), "Field 1: SID = 1");

    ReceiveHeading(7);
    EXPECT_EQ(Line(4), "Field 1: SID = 7");
    // The sentence goes to the NMEA 0183 store, which the view does not show, so neither the root
    // nor the SID line changes.
    ReceiveSentence("$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74");
    EXPECT_EQ(view->Tree().topLevelItem(0)->text(0), "NMEA 2000 PGN: 127250 (0x1F112)");
    EXPECT_EQ(Line(4), "Field 1: SID = 7");
}

TEST_F(DetailedViewOnADocument, EmptiedStoresAndAClosedPortClearTheTree)
{
    const struct {
        const char* name;
        void (*clear)(CNMEAConnDoc&);
    } cases[] = {
        {"port closed", [](CNMEAConnDoc& d) { d.OpenPort(0); }},
        {"port opened again", [](CNMEAConnDoc& d) { d.OpenPort(7); }},
        {"NMEA 2000 store emptied", [](CNMEAConnDoc& d) { ui_test::Link(d).m_n2kStock.Clear(); }},
        {"NMEA 0183 store emptied", [](CNMEAConnDoc& d) { ui_test::Link(d).m_n183Stock.Clear(); }},
    };
    // Each case opens port 7, receives and shows a heading first, so every clear starts from a
    // shown entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        doc->OpenPort(7);
        ReceiveHeading(1);
        ShowHeading();
        ASSERT_EQ(view->Tree().topLevelItemCount(), 1);
        c.clear(*doc);
        EXPECT_EQ(view->Tree().topLevelItemCount(), 0);
        EXPECT_EQ(view->ShownIndex(), -1);
    }
}

TEST_F(DetailedViewOnADocument, ADetachedViewNoLongerRefreshes)
{
    ReceiveHeading(1);
    ShowHeading();
    // After Detach the store's updates no longer reach the tree, which keeps the SID of the first
    // message.
    view->Detach();
    ReceiveHeading(2);
    EXPECT_EQ(Line(4), "Field 1: SID = 1");
}

// Messages of the shown entry that cross in one batch are decoded once, the last of them, when the
// batch has been handled: the tree is painted only after that, and shows the same.
TEST_F(DetailedViewOnADocument, OfABatchOnlyTheLastMessageOfTheShownEntryIsDecodedAtItsEnd)
{
    ReceiveHeading(1);
    ShowHeading();
    std::vector<QString> seen;  // the SID line as each message of the batch reaches the store
    // The watcher records the SID line each time the store announces an update, that is, while the
    // batch is still running.
    ScopedConnections watch;
    watch.Connect(doc->N2KMessages().Updated, [&](const N2KMsg_s&, int) {
        seen.push_back(Line(4));
        return 0;
    });
    ui_test::Link(*doc).m_msgWnd.PostBatch(RegisteredCallbackMessages().N2K_RX_MESSAGE,
                            std::vector<N2KMsg_s>{Heading(2), Heading(3), Heading(4)});
    // Runs the posted batch and the work queued behind it.
    uiThread.RunPending();
    EXPECT_EQ(seen, (std::vector<QString>(3, "Field 1: SID = 1"))) << "nothing decoded inside the batch";
    EXPECT_EQ(Line(4), "Field 1: SID = 4");

    // A message outside a batch, as before, at once; and a batch whose entry is shown anew inside it
    // keeps what the showing decoded.
    ReceiveHeading(5);
    EXPECT_EQ(Line(4), "Field 1: SID = 5");
    // The first watcher goes so only the next one reacts.
    watch.DisconnectAll();
    // On the message with SID 6 the view is cleared and shown another message from inside the
    // batch; the tree must still show that message's SID 7 after the batch ends.
    watch.Connect(doc->N2KMessages().Updated, [&](const N2KMsg_s& msg, int) {
        if (msg.data[0] == 6) {
            view->Clear();
            view->ShowN2KMessage(Heading(7), 0);
        }
        return 0;
    });
    ui_test::Link(*doc).m_msgWnd.PostBatch(RegisteredCallbackMessages().N2K_RX_MESSAGE,
                                           std::vector<N2KMsg_s>{Heading(6)});
    uiThread.RunPending();
    EXPECT_EQ(Line(4), "Field 1: SID = 7");
}

}  // namespace
