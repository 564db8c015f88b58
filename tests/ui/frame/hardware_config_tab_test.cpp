// The hardware configuration view as its connection frame makes, removes and makes it again.
#include "ui/views/hwconfig/hardware_config_view.h"

#include "link/commands/gateway_requests.h"
#include "resources/strings/string_table.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/gateway_reports.h"
#include "tests/ui/support/hwconfig_requests_text.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>

#include <string>
#include <vector>

namespace {

// The model id written into the link's device so that an operating-mode report brings the Hardware
// Config tab back; kHeading is the PGN whose box the Apply step ticks.
constexpr int32_t kNmea2000Gateway = 14;
constexpr uint32_t kHeading = 127250;

using hwconfig_test::Describe;
using hwconfig_test::IsViewRequest;

// The requests a newly made Hardware Config view queues, in the order Queue() lists them.
const std::vector<std::string> kSixRequests = {"Get Lists Params",           "Download Rx PGN Enable List",
                                               "Download Tx PGN Enable List", "Get Port P Code",
                                               "Get Port Baudrate",           "Get Hardware Baudrate"};

}  // namespace

namespace {

class HardwareConfigTabTest : public ui_test::AppFixture {
protected:
    // Port 7 is listed before the frame is made on a fresh document.
    HardwareConfigTabTest()
    {
        MakeApp();
        app->m_portList.ports[7] = PortInfo{"COM7", "Gateway"};
        frame = new CNMEAConnFrame(*app, CNMEAConnDoc::Create(*app, library.get()));
    }
    ~HardwareConfigTabTest() override
    {
        // Posted deferred deletions are flushed so widgets the frame let go of are gone before the
        // application is.
        delete frame;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Only the view's requests are kept, described as text, in the order the document queued them.
    std::vector<std::string> Queue() const
    {
        std::vector<std::string> queue;
        for (const auto& command : frame->GetDocument().QueuedCommands())
            if (IsViewRequest(*command))
                queue.push_back(Describe(*command));
        return queue;
    }

    CNMEAConnFrame* frame = nullptr;
};

}  // namespace

TEST_F(HardwareConfigTabTest, TheReportThatBringsTheTabBackReachesTheNewViewAndOnlyIt)
{
    CNMEAConnDoc& doc = frame->GetDocument();
    // A QPointer becomes null if the first view is deleted, so the later comparison never reads a
    // dangling pointer.
    QPointer<CConnView> first = frame->FindView(ui::ViewKind::HardwareConfig);
    ASSERT_NE(dynamic_cast<CHardwareConfigView*>(first.data()), nullptr);
    doc.OpenPort(7);
    doc.OpenPort(0);
    ASSERT_EQ(frame->FindView(ui::ViewKind::HardwareConfig), nullptr);
    // Cancelling the queue here leaves only requests made after it, so Queue() shows just what the
    // new view asks for.
    doc.CancelQueue();

    ui_test::Link(doc).m_device.m_modelId = kNmea2000Gateway;
    doc.Events().OperatingModeReceived.Fire(OPERATING_MODE_TRANSFER_NORMAL);
    auto* second = dynamic_cast<CHardwareConfigView*>(frame->FindView(ui::ViewKind::HardwareConfig));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(Queue(), kSixRequests);
    EXPECT_EQ(second->m_deviceBox->currentText(), "Local KZT");
    EXPECT_EQ(second->m_rxListCtrl->RowCount(), second->m_txListCtrl->RowCount());
    EXPECT_GT(second->m_rxListCtrl->RowCount(), 0);
}

TEST_F(HardwareConfigTabTest, ANetworkRefreshCancellingTheViewsRequestsGivesTheirControlsBack)
{
    CNMEAConnDoc& doc = frame->GetDocument();
    auto* view = dynamic_cast<CHardwareConfigView*>(frame->FindView(ui::ViewKind::HardwareConfig));
    ASSERT_NE(view, nullptr);
    ui_test::ReportOperatingMode(ui_test::Link(doc).m_device, kNmea2000Gateway, OPERATING_MODE_TRANSFER_NORMAL);
    sPGNListParams room{};
    room.maximum = 10;
    doc.Events().PGNListsParamsReceived.Fire(room, room);
    // With the device reported and list room given, the transmit update request waits in the queue
    // and its controls stay disabled until it ends.
    view->OnTxUpdateFromHardware();
    ASSERT_FALSE(view->m_txListCtrl->isEnabled());
    ASSERT_FALSE(view->m_pCodeBox->isEnabled());

    CConnView* network = frame->FindView(ui::ViewKind::Network);
    ASSERT_NE(network, nullptr);
    // Refreshing the network view cancels the waiting requests; the view's controls must come back
    // enabled.
    network->Refresh();
    EXPECT_TRUE(view->m_txListCtrl->isEnabled());
    EXPECT_TRUE(view->m_pCodeBox->isEnabled());
    std::vector<std::string> cancelled;
    const CLogRows& rows = frame->FindView<CLogView>()->List().Log().Rows();
    for (std::size_t i = 0; i < rows.Count(); ++i)
        if (rows.Row(i).cells[LogColumnResult] == "Cancelled")
            cancelled.push_back(rows.Row(i).cells[LogColumnAction]);
    // Cancelled rows are expected in the order they waited: the document's mode change, the six
    // requests of the view's start, then the two the transmit update queued.
    std::vector<std::string> expected = {"Change Operating Mode"};  // the document's, on the report
    expected.insert(expected.end(), kSixRequests.begin(), kSixRequests.end());
    expected.insert(expected.end(), {"Get Lists Params", "Download Tx PGN Enable List"});
    EXPECT_EQ(cancelled, expected) << "each in the order it waited";

    // Apply no longer skips the lists.
    const int row = view->m_txListCtrl->FindItemByPGN(kHeading);
    view->m_txListCtrl->Model().setData(view->m_txListCtrl->Model().index(row, CPGNListModel::kCheckColumn),
                                        Qt::Checked, Qt::CheckStateRole);
    view->OnApply();
    EXPECT_THAT(Queue(), testing::Contains("Enable Tx PGN 127250 {1 0 0 FFFFFFFE FFFFFFFE}"));
}
