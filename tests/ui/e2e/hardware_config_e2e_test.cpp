// The hardware configuration view against the gateway simulator through the real communications
// library: the view downloads both lists, a PGN the user enables in the receive list starts coming
// through once Apply has sent and activated it, and goes again when the list's defaults return.
#include "tests/ui/support/simulator_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/views/hwconfig/hardware_config_view.h"
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/pgn_pools.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <map>

namespace {

constexpr uint32_t kHeading = 127250;   // in the gateway's default receive list, every 100 ms
constexpr uint32_t kAttitude = 127257;  // outside it, every second

class HardwareConfigEndToEnd : public ui_test::SimulatorFixture {
protected:
    HardwareConfigEndToEnd()
    {
        app->OnTransferNormal();
        doc = CNMEAConnDoc::Create(*app, &dll);
        EXPECT_NE(doc, nullptr);
        view = new CHardwareConfigView(*doc);
        view->OnInitialUpdate();
        onMessage = [this](N2KMsg_s& message) {
            ++received[message.pgn];
            return 0;
        };
        ui_test::Link(*doc).m_device.N2KMessageReceived.Connect(&onMessage);
    }

    ~HardwareConfigEndToEnd() override
    {
        ui_test::Link(*doc).m_device.N2KMessageReceived.Disconnect(&onMessage);
        doc->OpenPort(0);
        delete view;
        doc.reset();
    }

    bool Idle() const
    {
        return doc->RunningCommand() == nullptr && doc->QueuedCommands().empty();
    }
    bool RxTicked(uint32_t pgn) const
    {
        const int row = view->m_rxListCtrl->FindItemByPGN(pgn);
        return row >= 0 && view->m_rxListCtrl->IsChecked(row);
    }
    // Waits until heading messages have kept coming for a while, and says whether attitude came too.
    bool AttitudeArrivesAlongsideHeading()
    {
        received.clear();
        EXPECT_TRUE(Pump([&] { return received[kHeading] >= 15; }));
        return received[kAttitude] > 0;
    }

    std::unique_ptr<CNMEAConnDoc> doc;
    CHardwareConfigView* view = nullptr;
    std::map<uint32_t, int> received;
    boost::function<int(N2KMsg_s&)> onMessage;
};

}  // namespace

TEST_F(HardwareConfigEndToEnd, AReceiveListChangeReachesTheTrafficAndTheDefaultsTakeItBack)
{
    doc->OpenPort(kSimulatorPort);
    ASSERT_TRUE(Pump([&] { return Idle() && RxTicked(kHeading) && !view->Lists().m_txPGNList.pgns.empty(); }));
    EXPECT_FALSE(RxTicked(kAttitude));
    EXPECT_NE(view->m_rxEnabledText->text(), "Enabled: 00/00");
    EXPECT_NE(view->m_txEnabledText->text(), "Enabled: 00/00");
    EXPECT_FALSE(AttitudeArrivesAlongsideHeading());

    const QString before = view->m_rxEnabledText->text();
    CPGNListCtrl& rx = *view->m_rxListCtrl;
    rx.Model().setData(rx.Model().index(rx.FindItemByPGN(kAttitude), CPGNListModel::kCheckColumn), Qt::Checked,
                       Qt::CheckStateRole);
    ASSERT_TRUE(RxTicked(kAttitude));
    EXPECT_NE(view->m_rxEnabledText->text(), before);
    view->OnApply();
    ASSERT_TRUE(Pump([&] { return Idle() && view->Lists().m_rxPGNList.pgns.contains(kAttitude); }))
        << "the list downloaded after Apply holds the PGN";
    EXPECT_TRUE(RxTicked(kAttitude));
    received.clear();
    EXPECT_TRUE(Pump([&] { return received[kAttitude] > 0; })) << "its traffic comes through";

    view->OnRxApplyDefaults();
    ASSERT_TRUE(Pump([&] { return Idle() && !view->Lists().m_rxPGNList.pgns.empty(); }));
    EXPECT_FALSE(RxTicked(kAttitude));
    EXPECT_TRUE(RxTicked(kHeading));
    EXPECT_FALSE(AttitudeArrivesAlongsideHeading()) << "its traffic has stopped";
}

TEST_F(HardwareConfigEndToEnd, UntickingAProprietaryRangeRowRemovesTheGatewaysRangeEntry)
{
    doc->OpenPort(kSimulatorPort);
    ASSERT_TRUE(Pump([&] { return Idle() && RxTicked(kHeading); }));
    // A receive entry for the whole single-frame proprietary range, as another program may leave it.
    CDevice& device = ui_test::Link(*doc).m_device;
    ASSERT_EQ(device.m_cmdSetStream(device.m_stream), 0);
    ASSERT_EQ(device.m_cmdSetRxPGNEx(65300, PGN_ENABLE, kReceiveRangeMask), 0);
    view->OnRxUpdateFromHardware();
    ASSERT_TRUE(Pump([&] { return Idle() && view->Lists().m_rxPGNList.pgns.contains(65300); }));
    ASSERT_TRUE(RxTicked(65280));

    CPGNListCtrl& rx = *view->m_rxListCtrl;
    rx.Model().setData(rx.Model().index(rx.FindItemByPGN(65280), CPGNListModel::kCheckColumn), Qt::Unchecked,
                       Qt::CheckStateRole);
    ASSERT_FALSE(RxTicked(65280));
    view->OnApply();
    ASSERT_TRUE(Pump([&] { return Idle() && view->Lists().m_rxPGNList.pgns.contains(kHeading); }));
    EXPECT_FALSE(view->Lists().m_rxPGNList.pgns.contains(65300)) << "the gateway's list holds the range no more";
    EXPECT_FALSE(RxTicked(65280));
    EXPECT_TRUE(RxTicked(kHeading));
}
