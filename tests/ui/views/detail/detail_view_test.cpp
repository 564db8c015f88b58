#include "ui/views/detail/detail_view.h"

#include "tests/protocol/n2k_test_bytes.h"
#include "tests/ui/support/doc_fixture.h"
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
        services->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        doc = CNMEAConnDoc::Create(*services, library.get());
        view = std::make_unique<CDetailedView>(*doc);
        view->OnInitialUpdate();
        doc->OpenPort(7);
    }
    ~DetailedViewOnADocument() override
    {
        view.reset();
        doc.reset();
    }

    void ReceiveHeading(unsigned sid)
    {
        N2KMsg_s msg{};
        msg.pgn = 127250;
        msg.priority = 2;
        msg.source = 3;
        msg.destination = 255;
        const std::vector<uint8_t> data = TestBytes().U8(sid).U16(15708).I16(0).I16(0).U8(0xFC);
        msg.length = static_cast<uint32_t>(data.size());
        std::copy(data.begin(), data.end(), msg.data);
        doc->m_device.m_decodeEvents.N2KRx.Fire(msg);
    }
    void ReceiveSentence(const std::string& text)
    {
        N183Msg_s msg{};
        msg.length = static_cast<uint32_t>(text.size());
        std::memcpy(msg.text, text.data(), text.size());
        doc->m_device.m_decodeEvents.N183Rx.Fire(msg);
    }
    void ShowHeading() { view->ShowN2KMessage(doc->m_n2kStock.entries.at(0).message, 0); }
    QString Line(int child) const { return view->Tree().topLevelItem(0)->child(child)->text(0); }

    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CDetailedView> view;
};

TEST_F(DetailedViewOnADocument, TheShownEntryFollowsItsStoreAndOnlyItsStore)
{
    ASSERT_TRUE(doc->Selection().Ask().raiseDetails);
    ReceiveHeading(1);
    ReceiveSentence("$GPGSV,3,3,11,22,42,067,42,24,14,311,43*7F");
    ShowHeading();
    ASSERT_EQ(view->Tree().topLevelItemCount(), 1);
    EXPECT_EQ(view->Tree().topLevelItem(0)->text(0), "NMEA 2000 PGN: 127250 (0x1F112)");
    EXPECT_EQ(Line(4), "Field 1: SID = 1");

    ReceiveHeading(7);
    EXPECT_EQ(Line(4), "Field 1: SID = 7");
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
        {"NMEA 2000 store emptied", [](CNMEAConnDoc& d) { d.m_n2kStock.Clear(); }},
        {"NMEA 0183 store emptied", [](CNMEAConnDoc& d) { d.m_n183Stock.Clear(); }},
    };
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
    view->Detach();
    ReceiveHeading(2);
    EXPECT_EQ(Line(4), "Field 1: SID = 1");
}

}  // namespace
