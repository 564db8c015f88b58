/*
 * Tests CHardwareConfigView on a CNMEAConnDoc whose gateway commands are replaced by stubs
 * returning 0, so the view's requests sit in the document's queue and are compared as described
 * texts. Helpers fire the document's and device's events as the gateway's answers: operating-mode
 * reports, list parameters, and receive or transmit lists. The checks cover rows ticked by these
 * answers and the "Enabled: n/m" counters. Clicks on the list controls go through the check
 * column's model, exercising the pool limits and the pending changes that Apply sends. The later
 * tests step the controller with uiThread to show which control a running request disables. A
 * derived fixture adds a CLogView to check the lines logged for refused ticks.
 */
#include "ui/views/hwconfig/hardware_config_view.h"

#include "link/commands/gateway_requests.h"
#include "resources/strings/string_table.h"
#include "tests/ui/support/doc_fixture.h"
#include "tests/ui/support/gateway_reports.h"
#include "tests/ui/support/hwconfig_requests_text.h"
#include "tests/ui/support/doc_link.h"
#include "ui/document/conn_doc.h"
#include "ui/views/commandlog/log_list.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/pgnlists/pgn_list_ctrl.h"
#include "ui/views/pgnlists/rx_pgn_list_ctrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <string>
#include <vector>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Model ids written into the device or reported in operating-mode reports.
constexpr int32_t kNmea2000Gateway = 14;
constexpr int32_t kNmea0183Gateway = 7;
constexpr uint32_t kHeading = 127250;
constexpr uint32_t kRateOfTurn = 127251;
constexpr uint32_t kPosition = 129025;
constexpr uint32_t kISORequest = 59904;

using hwconfig_test::Describe;
using hwconfig_test::IsViewRequest;

// The gateway commands of the view's requests: each is sent and its answer awaited.
int Sent(int) { return 0; }
// The default-list command takes the list kind as well, so it gets a stub of its own.
int SentForList(int, PGNEnableList_e) { return 0; }

class HardwareConfigViewTest : public ui_test::DocFixture {
protected:
    HardwareConfigViewTest()
    {
        // The export table is filled before the services and document are made, so the document's
        // commands use these stubs.
        for (ZCommsExportIndex index :
             {ZCOMMS_INDEX_ZCommsCommand_GetRxPGNList, ZCOMMS_INDEX_ZCommsCommand_GetTxPGNList,
              ZCOMMS_INDEX_ZCommsCommand_GetParamsPGNEnableLists, ZCOMMS_INDEX_ZCommsCommand_GetPortPCodes,
              ZCOMMS_INDEX_ZCommsCommand_GetPortBaudCodes, ZCOMMS_INDEX_ZCommsCommand_GetHardwareBaudCodes})
            library->ZCommsExportTable[index] = reinterpret_cast<ZCommsProc>(Sent);
        library->ZCommsExportTable[ZCOMMS_INDEX_ZCommsCommand_SetDefaultPGNEnableList] =
            reinterpret_cast<ZCommsProc>(SentForList);
        MakeServices();
        doc = CNMEAConnDoc::Create(*services, library.get());
        // The device starts as an NMEA 2000 gateway before the view reads it in OnInitialUpdate.
        ui_test::Link(*doc).m_device.m_modelId = kNmea2000Gateway;
        view = new CHardwareConfigView(*doc);
        view->resize(900, 600);
        view->OnInitialUpdate();
    }
    ~HardwareConfigViewTest() override
    {
        // The queue is emptied before the view is deleted; the document goes afterwards as a
        // field.
        doc->CancelQueue();
        delete view;
    }

    // The view's requests waiting in the controller's queue, oldest first.
    std::vector<std::string> Queue() const
    {
        // Only the queued commands IsViewRequest accepts, each turned into text by Describe.
        return ui_test::DescribeQueue(doc->QueuedCommands(), Describe, IsViewRequest);
    }
    void ClearQueue() { doc->CancelQueue(); }

    void Report(int32_t modelId, OperatingMode_e mode)
    {
        ui_test::ReportOperatingMode(ui_test::Link(*doc).m_device, modelId, mode);
    }
    // From the tests below, the receive text counts the first plus third values over the second
    // plus fourth: {10, 50, 3, 7} shows "Enabled: 13/57", while the transmit {4, 30, 0, 0} shows
    // "Enabled: 4/30".
    void Params(sPGNListParams rx, sPGNListParams tx) { doc->Events().PGNListsParamsReceived.Fire(rx, tx); }
    // A list of held entries arrives: receive entries with the exact mask, transmit ones with words 0, 7.
    void Arrive(int32_t kind, std::vector<uint32_t> pgns)
    {
        sPGNList list;
        list.kind = kind;
        for (uint32_t pgn : pgns)
            list.pgns[pgn] = {1, 1, 0, kind == kReceiveList ? 0x3FFFF00u : 0u, kind == kReceiveList ? 0u : 7u};
        if (kind == kReceiveList)
            doc->Events().RxPGNListReceived.Fire(list);
        else
            doc->Events().TxPGNListReceived.Fire(list);
    }

    CPGNListCtrl& List(int32_t kind) const
    {
        return kind == kReceiveList ? static_cast<CPGNListCtrl&>(*view->m_rxListCtrl)
                                    : static_cast<CPGNListCtrl&>(*view->m_txListCtrl);
    }
    // The user clicks the check box of the PGN's row.
    void Click(int32_t kind, uint32_t pgn)
    {
        CPGNListCtrl& list = List(kind);
        const int row = list.FindItemByPGN(pgn);
        ASSERT_GE(row, 0);
        const QModelIndex box = list.Model().index(row, CPGNListModel::kCheckColumn);
        // The check state goes through the model, as a click does, so the view's refusal rules
        // apply. The ASSERT only ends this helper.
        list.Model().setData(box, list.IsChecked(row) ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    bool Ticked(int32_t kind, uint32_t pgn) const
    {
        const int row = List(kind).FindItemByPGN(pgn);
        // A PGN without a row counts as unticked.
        return row >= 0 && List(kind).IsChecked(row);
    }
    std::vector<uint32_t> TickedPGNs(int32_t kind) const
    {
        std::vector<uint32_t> pgns;
        for (int row = 0; row < List(kind).RowCount(); ++row)
            if (List(kind).IsChecked(row))
                pgns.push_back(List(kind).ItemPGN(row));
        // Sorted, so the expectations do not depend on row order: 59904 comes before 127250 and
        // 129025.
        std::sort(pgns.begin(), pgns.end());
        return pgns;
    }
    QString RxText() const { return view->m_rxEnabledText->text(); }
    QString TxText() const { return view->m_txEnabledText->text(); }

    std::unique_ptr<CNMEAConnDoc> doc;
    CHardwareConfigView* view = nullptr;
};

// The order in which one operating-mode report queues them.
const std::vector<std::string> kSixRequests = {"Get Lists Params",           "Download Rx PGN Enable List",
                                               "Download Tx PGN Enable List", "Get Port P Code",
                                               "Get Port Baudrate",           "Get Hardware Baudrate"};

}  // namespace

TEST_F(HardwareConfigViewTest, TheFormShowsItsTextsBeforeTheGatewayAnswers)
{
    EXPECT_EQ(RxText(), "Enabled: 00/00");
    EXPECT_EQ(TxText(), "Enabled: 00/00");
    std::vector<QString> buttons;
    for (QPushButton* b : {view->m_txUpdateButton, view->m_txDefaultsButton, view->m_rxUpdateButton,
                           view->m_rxDefaultsButton, view->m_applyButton})
        buttons.push_back(b->text());
    EXPECT_THAT(buttons, ElementsAre("Update from hardware", "Apply defaults to hardware", "Update from hardware",
                                     "Apply defaults to hardware", "Apply"));
    std::vector<QString> groups;
    for (QGroupBox* g : view->findChildren<QGroupBox*>())
        groups.push_back(g->title());
    EXPECT_THAT(groups, testing::UnorderedElementsAre("TX PGN Enable List", "RX PGN Enable List", "Port Config",
                                                      "Serial Baud Rate", "QMV P-Codes"));
    std::vector<QString> labels;
    for (QLabel* l : view->findChildren<QLabel*>())
        labels.push_back(l->text());
    EXPECT_THAT(labels, testing::Contains(QString("Device being configured")));

    // Four P-code entries; the box starts disabled, and a later test shows it enabled only after a
    // request has ended.
    ASSERT_EQ(view->m_pCodeBox->count(), 4);
    EXPECT_EQ(view->m_pCodeBox->itemText(0), "- NOT SELECTED -");
    EXPECT_EQ(view->m_pCodeBox->itemText(1), "QMV P-codes permanently disabled");
    EXPECT_EQ(view->m_pCodeBox->itemText(2), "QMV P-codes permanently enabled");
    EXPECT_EQ(view->m_pCodeBox->itemText(3), "QMV P-codes temporarily active for Keelsight");
    EXPECT_EQ(view->m_pCodeBox->currentIndex(), 0);
    EXPECT_FALSE(view->m_pCodeBox->isEnabled());
    for (QComboBox* box : {view->m_portBaudBox, view->m_hardwareBaudBox}) {
        // Both baud boxes list eight entries, "not selected" with data 0 first and 230400 last.
        ASSERT_EQ(box->count(), 8);
        EXPECT_EQ(box->itemText(0), " - NOT SELECTED - ");
        EXPECT_EQ(box->itemData(0).toInt(), 0);
        EXPECT_EQ(box->itemText(7), "230400");
        EXPECT_EQ(box->itemData(7).toInt(), 230400);
        EXPECT_EQ(box->currentIndex(), 0);
    }
    EXPECT_TRUE(view->m_portBaudBox->isEnabled());
    EXPECT_FALSE(view->m_hardwareBaudBox->isEnabled());
    EXPECT_EQ(view->m_deviceBox->count(), 0);
    EXPECT_EQ(List(kTransmitList).RowCount(), List(kReceiveList).RowCount());
    EXPECT_THAT(TickedPGNs(kReceiveList), IsEmpty());
}

TEST_F(HardwareConfigViewTest, EveryOperatingModeReportOfAGatewayQueuesTheSixRequests)
{
    struct Case {
        const char* what;
        int32_t modelId;
        OperatingMode_e mode;
        const char* device;  // nullptr: the box stays empty
        bool notice;
    };
    const Case cases[] = {
        {"NMEA 2000 gateway, normal transfer", kNmea2000Gateway, OPERATING_MODE_TRANSFER_NORMAL, "Local KZT", false},
        {"NMEA 2000 gateway receiving all", kNmea2000Gateway, OPERATING_MODE_TRANSFER_RECEIVE_ALL, "Local KZT", true},
        {"NMEA 0183 gateway", kNmea0183Gateway, OPERATING_MODE_TRANSFER_RECEIVE_ALL, "Local KZW", false},
        {"a model of no gateway family", 99, OPERATING_MODE_TRANSFER_NORMAL, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no Session settings, an empty device box and an empty queue.
        settings.DeleteSection("Session");
        view->m_deviceBox->clear();
        ClearQueue();
        Report(c.modelId, c.mode);
        // Model 99 belongs to no gateway family, so its report queues nothing and leaves the
        // device box empty.
        EXPECT_EQ(Queue(), c.device ? kSixRequests : std::vector<std::string>{});
        // Only the NMEA 2000 gateway in receive-all mode shows the receive list's notice.
        EXPECT_EQ(view->m_rxListCtrl->IsNoticeShown(), c.notice);
        Report(c.modelId, c.mode);
        std::vector<std::string> twice = c.device ? kSixRequests : std::vector<std::string>{};
        if (c.device)
            twice.insert(twice.end(), kSixRequests.begin(), kSixRequests.end());
        EXPECT_EQ(Queue(), twice) << "each report asks again";
        ASSERT_EQ(view->m_deviceBox->count(), c.device ? 1 : 0) << "one entry however many reports";
        if (c.device) {
            EXPECT_EQ(view->m_deviceBox->currentText(), c.device);
        }
        // Accepting the notice lets the next case start without it.
        if (view->m_rxListCtrl->IsNoticeShown())
            view->m_rxListCtrl->OnAccept();
    }
}

TEST_F(HardwareConfigViewTest, ArrivingListsTickTheirRowsAndCountTheirPools)
{
    Params({10, 50, 3, 7}, {4, 30, 0, 0});
    EXPECT_EQ(RxText(), "Enabled: 13/57") << "the parameters' own counts, until a list is counted";
    EXPECT_EQ(TxText(), "Enabled: 4/30");
    Arrive(kReceiveList, {kHeading, kPosition, kISORequest});
    // After the list arrives, the enabled count is the list's 3 rather than the parameters' 13,
    // while the maximum stays 57.
    EXPECT_EQ(RxText(), "Enabled: 3/57");
    EXPECT_THAT(TickedPGNs(kReceiveList), ElementsAre(kISORequest, kHeading, kPosition));
    EXPECT_THAT(TickedPGNs(kTransmitList), IsEmpty());
    Arrive(kTransmitList, {kHeading, 65300});
    EXPECT_EQ(TxText(), "Enabled: 2/30");
    EXPECT_THAT(TickedPGNs(kTransmitList), ElementsAre(65300, kHeading));

    // A list that arrives again replaces the ticks.
    Arrive(kReceiveList, {kRateOfTurn});
    EXPECT_THAT(TickedPGNs(kReceiveList), ElementsAre(kRateOfTurn));
    EXPECT_EQ(RxText(), "Enabled: 1/57");
}

TEST_F(HardwareConfigViewTest, TicksAndUnticksStayWithinThePools)
{
    struct Case {
        const char* what;
        int32_t kind;
        sPGNListParams params;  // of the list concerned
        std::vector<uint32_t> held;
        uint32_t clicked;
        bool tickedAfter;
        const char* textAfter;
    };
    // Traced through the cases: {0, 5, 0, 7} gives a maximum of 12, so one held plus one tick
    // shows 2/12. {0, 1, 0, 7} already holds its single ordinary place, so the tick is refused at
    // 1/8, while 59904 is ticked into its own pool at 2/8. An untick is allowed even when three
    // held exceed a maximum of 1, leaving 2/1.
    const Case cases[] = {
        {"receive tick with room", kReceiveList, {0, 5, 0, 7}, {kHeading}, kPosition, true, "Enabled: 2/12"},
        {"receive tick into a full ordinary pool", kReceiveList, {0, 1, 0, 7}, {kHeading}, kPosition, false,
         "Enabled: 1/8"},
        {"receive tick with an ordinary maximum of 0", kReceiveList, {0, 0, 0, 7}, {}, kPosition, false,
         "Enabled: 0/7"},
        {"orange tick in its own pool", kReceiveList, {0, 1, 0, 7}, {kHeading}, kISORequest, true, "Enabled: 2/8"},
        {"transmit tick over the maximum", kTransmitList, {0, 1, 0, 0}, {kHeading}, kPosition, false,
         "Enabled: 1/1"},
        {"untick of a held PGN", kTransmitList, {0, 5, 0, 0}, {kHeading}, kHeading, false, "Enabled: 0/5"},
        {"untick in a pool over its maximum", kTransmitList, {0, 1, 0, 0}, {kHeading, kRateOfTurn, kPosition},
         kHeading, false, "Enabled: 2/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The maxima from the parameters, the enabled counts from the list.
        const sPGNListParams none{};
        if (c.kind == kReceiveList)
            Params(c.params, none);
        else
            Params(none, c.params);
        Arrive(c.kind, c.held);
        // The single click under test.
        Click(c.kind, c.clicked);
        EXPECT_EQ(Ticked(c.kind, c.clicked), c.tickedAfter);
        EXPECT_EQ(c.kind == kReceiveList ? RxText() : TxText(), c.textAfter);
        // Put the list back as the gateway holds it for the next case.
        Arrive(c.kind, {});
    }
}

TEST_F(HardwareConfigViewTest, AnUntickAfterUpdateFromHardwareIsRefusedUntilTheListArrives)
{
    Arrive(kReceiveList, {kHeading});
    Params({1, 5, 0, 7}, {});
    // Starting a receive download empties the counts until the list comes back, which is why the
    // untick is refused.
    view->OnRxUpdateFromHardware();
    EXPECT_THAT(Queue(), ElementsAre("Get Lists Params", "Download Rx PGN Enable List"));
    EXPECT_TRUE(view->m_rxListCtrl->isEnabled()) << "the running download disables it, not the button";
    EXPECT_TRUE(Ticked(kReceiveList, kHeading)) << "the marks stay until the list arrives";
    Click(kReceiveList, kHeading);
    EXPECT_TRUE(Ticked(kReceiveList, kHeading));
}

TEST_F(HardwareConfigViewTest, ApplySendsThePendingChangesThenCommitsActivatesAndDownloadsAgain)
{
    Arrive(kReceiveList, {kHeading, kPosition});
    Arrive(kTransmitList, {kRateOfTurn});
    Params({2, 10, 0, 7}, {1, 10, 0, 0});
    ClearQueue();

    // Apply with no change queues no command at all.
    view->OnApply();
    EXPECT_THAT(Queue(), IsEmpty()) << "nothing pending, nothing sent";

    Click(kTransmitList, kHeading);    // tick
    Click(kReceiveList, kPosition);    // untick of a held PGN
    Click(kReceiveList, kISORequest);  // tick, then untick: nothing to send
    Click(kReceiveList, kISORequest);
    Click(kReceiveList, kHeading);  // untick, tick again: nothing to send
    Click(kReceiveList, kHeading);
    view->OnApply();
    // Only the two real changes are sent, the transmit one first, followed by commit, activate,
    // the parameters and both downloads, transmit before receive.
    EXPECT_THAT(Queue(), ElementsAre("Enable Tx PGN 127250 {1 0 0 FFFFFFFE FFFFFFFE}",
                                     "Disable Rx PGN 129025 {0 1 0 3FFFF00 0}", "Commit PGN Enable Lists",
                                     "Activate PGN Enable Lists", "Get Lists Params", "Download Tx PGN Enable List",
                                     "Download Rx PGN Enable List"));
    // Both views of the lists are emptied and wait for the downloads.
    EXPECT_TRUE(view->Lists().m_txPGNList.pgns.empty());
    EXPECT_TRUE(view->Lists().m_rxPGNList.pgns.empty());
    EXPECT_TRUE(Ticked(kTransmitList, kHeading)) << "the ticks stay until the lists arrive";

    // While a list control is disabled, Apply leaves the lists alone.
    ClearQueue();
    Click(kTransmitList, kPosition);
    // The transmit download disables the transmit control; the queue keeps that download.
    view->OnTxUpdateFromHardware();
    EXPECT_FALSE(view->m_txListCtrl->isEnabled());
    // The download stays queued: cancelling it would give the list back.
    const std::vector<std::string> waiting = Queue();
    Click(kReceiveList, kPosition);
    view->OnApply();
    // The pending receive change stays unsent too, because a list control is disabled.
    EXPECT_EQ(Queue(), waiting) << "Apply queued nothing";
}

TEST_F(HardwareConfigViewTest, UntickingAReceiveRangeRowMakesApplyRemoveTheRangeEntry)
{
    sPGNList held;
    held.kind = kReceiveList;
    held.pgns[kHeading] = {1, 1, 0, kReceiveExactMask, 0};
    // A held entry with the range mask shows as the ticked row 65280.
    held.pgns[65300] = {1, 1, 0, kReceiveRangeMask, 0};
    doc->Events().RxPGNListReceived.Fire(held);
    Params({2, 10, 0, 7}, {});
    ASSERT_TRUE(Ticked(kReceiveList, 65280));
    ClearQueue();

    Click(kReceiveList, 65280);
    EXPECT_FALSE(Ticked(kReceiveList, 65280));
    // With a maximum of 10 plus 7, unticking the range row leaves one enabled of 17.
    EXPECT_EQ(RxText(), "Enabled: 1/17");
    view->OnApply();
    // The disable names the held entry 65300, not the row's 65280.
    EXPECT_THAT(Queue(), ElementsAre("Disable Rx PGN 65300 {0 1 0 3FF0000 0}", "Commit PGN Enable Lists",
                                     "Activate PGN Enable Lists", "Get Lists Params", "Download Rx PGN Enable List"));
}

TEST_F(HardwareConfigViewTest, TheListButtonsAskForTheirListAgain)
{
    Arrive(kTransmitList, {kHeading});
    Arrive(kReceiveList, {kHeading});
    Params({1, 10, 2, 7}, {1, 5, 0, 0});
    struct Case {
        const char* what;
        void (*button)(CHardwareConfigView&);
        std::vector<std::string> requests;
        bool txEnabled;
        bool rxEnabled;
    };
    const Case cases[] = {
        {"transmit update", [](CHardwareConfigView& v) { v.OnTxUpdateFromHardware(); },
         {"Get Lists Params", "Download Tx PGN Enable List"}, false, true},
        {"transmit defaults", [](CHardwareConfigView& v) { v.OnTxApplyDefaults(); },
         {"Default Tx PGN Enable List", "Get Lists Params", "Download Tx PGN Enable List"}, false, true},
        {"receive update", [](CHardwareConfigView& v) { v.OnRxUpdateFromHardware(); },
         {"Get Lists Params", "Download Rx PGN Enable List"}, true, true},
        {"receive defaults", [](CHardwareConfigView& v) { v.OnRxApplyDefaults(); },
         {"Default Rx PGN Enable List", "Get Lists Params", "Download Rx PGN Enable List"}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The transmit buttons disable the transmit control, so each case re-enables it first.
        view->m_txListCtrl->setEnabled(true);
        ClearQueue();
        c.button(*view);
        EXPECT_EQ(Queue(), c.requests);
        EXPECT_EQ(view->m_txListCtrl->isEnabled(), c.txEnabled);
        EXPECT_EQ(view->m_rxListCtrl->isEnabled(), c.rxEnabled);
    }
    EXPECT_TRUE(view->Lists().m_txPGNList.pgns.empty());
    EXPECT_TRUE(view->Lists().m_rxPGNList.pgns.empty());
    EXPECT_EQ(view->Lists().m_rxListParams.maximum, 0u) << "the receive buttons zero the receive counters";
    EXPECT_EQ(view->Lists().m_txListParams.maximum, 5u) << "the transmit buttons leave the counters";
}

TEST_F(HardwareConfigViewTest, TheEnabledTextsShowTheCountersTheViewHoldsWheneverTheyChange)
{
    Params({1, 10, 2, 7}, {1, 5, 0, 0});
    Arrive(kReceiveList, {kHeading, kRateOfTurn, kISORequest});
    // Three from the list, over a maximum of 10 plus 7.
    ASSERT_EQ(RxText(), "Enabled: 3/17");

    // "Apply defaults" forgets the receive counters; a download queued before it still answers,
    // and the parameters come after it, as when a Refresh cancels the defaults' own requests.
    view->OnRxApplyDefaults();
    // The receive defaults zero both receive counters at once.
    EXPECT_EQ(RxText(), "Enabled: 0/0");
    Arrive(kReceiveList, {kHeading, kRateOfTurn});
    // A list arriving after the defaults sets the count but not the maximum.
    EXPECT_EQ(RxText(), "Enabled: 2/0");
    Params({1, 48, 1, 7}, {1, 5, 0, 0});
    // New parameters give the maximum 48 plus 7, while the count stays the list's 2 and does not
    // become the parameters' 1 plus 1.
    EXPECT_EQ(RxText(), "Enabled: 2/55") << "without waiting for a tick";
    EXPECT_EQ(TxText(), "Enabled: 1/5");
}

TEST_F(HardwareConfigViewTest, RefreshAsksForEverythingAndShowsNothingUntilItArrives)
{
    Arrive(kReceiveList, {kHeading});
    Arrive(kTransmitList, {kHeading});
    Params({1, 10, 2, 7}, {1, 5, 0, 0});
    Click(kReceiveList, kPosition);
    ClearQueue();
    view->Refresh();
    // Refresh first cancels nothing of its own and queues the port and hardware baud rates, the P
    // code, the parameters and both downloads. It then shows zero counters, no ticks, an empty
    // held list and an unselected port baud rate.
    EXPECT_THAT(Queue(), ElementsAre("Get Port Baudrate", "Get Hardware Baudrate", "Get Port P Code",
                                     "Get Lists Params", "Download Rx PGN Enable List",
                                     "Download Tx PGN Enable List"));
    EXPECT_EQ(RxText(), "Enabled: 0/0");
    EXPECT_EQ(TxText(), "Enabled: 0/0");
    EXPECT_THAT(TickedPGNs(kReceiveList), IsEmpty());
    EXPECT_THAT(TickedPGNs(kTransmitList), IsEmpty());
    EXPECT_TRUE(view->Lists().m_rxPGNList.pgns.empty());
    EXPECT_EQ(view->m_portBaudBox->currentIndex(), 0);
}

TEST_F(HardwareConfigViewTest, ARunningRequestDisablesTheControlItBelongsTo)
{
    // An NMEA 0183 gateway: the document itself asks nothing of it on a report. No request has
    // ended yet, so the P-code box is still disabled.
    ui_test::Link(*doc).m_device.m_modelId = kNmea0183Gateway;
    view->OnRxApplyDefaults();
    view->OnTxUpdateFromHardware();
    // The transmit update just disabled the transmit control; enabling it again lets each step
    // check the state a running request sets.
    view->m_txListCtrl->setEnabled(true);
    Report(kNmea0183Gateway, OPERATING_MODE_TRANSFER_NORMAL);
    // Three from the receive defaults, two from the transmit update and six from the report: 11.
    ASSERT_EQ(doc->QueuedCommands().size(), 11u);

    // Each request runs in turn; a reply of its kind ends it.
    struct Step {
        const char* running;
        bool rxEnabled;
        bool txEnabled;
        bool pCodeEnabled;
        std::function<void()> reply;
    };
    CDevice& device = ui_test::Link(*doc).m_device;
    auto list = [&](int32_t kind) {
        // kind is copied into the inner lambda, since the outer call's parameter ends when it
        // returns.
        return [&, kind] { Arrive(kind, {}); };
    };
    auto params = [&] { Params({}, {}); };
    const Step steps[] = {
        {"Default Rx PGN Enable List", false, true, false, [&] { device.DefaultPGNListAcknowledged.Fire(); }},
        {"Get Lists Params", true, true, false, params},
        {"Download Rx PGN Enable List", false, true, false, list(kReceiveList)},
        {"Get Lists Params", true, true, false, params},
        {"Download Tx PGN Enable List", true, false, false, list(kTransmitList)},
        {"Get Lists Params", true, true, false, params},
        {"Download Rx PGN Enable List", false, true, false, list(kReceiveList)},
        {"Download Tx PGN Enable List", true, false, false, list(kTransmitList)},
        {"Get Port P Code", true, true, false, [&] { device.PortPCodeReceived.Fire(0); }},
        {"Get Port Baudrate", true, true, true, [&] { device.PortBaudReceived.Fire(115200); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.running);
        // One tick starts the next queued request; the reply then ends it, and the second tick at
        // the bottom of the loop moves past it.
        uiThread.Advance(kControllerTickMs);
        ASSERT_NE(doc->RunningCommand(), nullptr);
        EXPECT_EQ(doc->RunningTaskName(), s.running);
        EXPECT_EQ(view->m_rxListCtrl->isEnabled(), s.rxEnabled);
        EXPECT_EQ(view->m_txListCtrl->isEnabled(), s.txEnabled);
        EXPECT_EQ(view->m_pCodeBox->isEnabled(), s.pCodeEnabled);
        s.reply();
        EXPECT_TRUE(view->m_rxListCtrl->isEnabled());
        EXPECT_TRUE(view->m_txListCtrl->isEnabled());
        uiThread.Advance(kControllerTickMs);
    }

    // A run that times out or fails enables its control again too.
    ClearQueue();
    // Queues the parameters and the receive download; two ticks and the parameters' reply get the
    // download running.
    view->OnRxUpdateFromHardware();
    uiThread.Advance(kControllerTickMs);
    Params({}, {});
    uiThread.Advance(kControllerTickMs);
    uiThread.Advance(kControllerTickMs);
    ASSERT_EQ(doc->RunningTaskName(), "Download Rx PGN Enable List");
    EXPECT_FALSE(view->m_rxListCtrl->isEnabled());
    // No list arrives, and after the task's timeout the receive control is enabled again.
    uiThread.Advance(kTaskTimeoutMs);
    EXPECT_TRUE(view->m_rxListCtrl->isEnabled());
}

namespace {

class HardwareConfigViewWithLogTest : public HardwareConfigViewTest {
protected:
    HardwareConfigViewWithLogTest()
    {
        log = new CLogView(*doc);
        log->OnInitialUpdate();
    }
    ~HardwareConfigViewWithLogTest() override
    {
        // The log view is deleted before the base fixture cancels again and deletes the
        // configuration view.
        doc->CancelQueue();
        delete log;
    }

    // Action, result and error of every row.
    std::vector<std::vector<std::string>> Rows() const
    {
        std::vector<std::vector<std::string>> rows;
        const CLogRows& all = log->List().Log().Rows();
        for (std::size_t i = 0; i < all.Count(); ++i) {
            const auto& cells = all.Row(i).cells;
            rows.push_back({cells[LogColumnAction], cells[LogColumnResult], cells[LogColumnError]});
        }
        return rows;
    }

    CLogView* log = nullptr;
};

// The log row of a refused receive tick of 129025; the test rewrites the first cell for other
// PGNs.
const std::vector<std::string> kListFull = {"Enable Rx PGN (129025)", "List Full",
                                            "Only 'orange' PGNs can be enabled now"};

}  // namespace

TEST_F(HardwareConfigViewWithLogTest, ARefusedReceiveTickIsLoggedOnlyWhileTheOrangePoolHasRoom)
{
    struct Case {
        const char* what;
        int32_t kind;
        sPGNListParams params;
        std::vector<uint32_t> held;
        uint32_t clicked;
        bool logged;
    };
    // A refused ordinary receive tick is logged only while the orange pool still has room (fourth
    // value above the orange PGNs held). Refused orange, transmit and untick clicks log nothing.
    const Case cases[] = {
        {"ordinary receive tick with a maximum of 0", kReceiveList, {0, 0, 0, 7}, {}, kPosition, true},
        {"ordinary receive tick into a full pool", kReceiveList, {0, 1, 0, 7}, {kHeading}, kPosition, true},
        {"the orange pool is full too", kReceiveList, {0, 0, 0, 1}, {kISORequest}, kPosition, false},
        {"a refused orange tick", kReceiveList, {0, 5, 0, 1}, {kISORequest}, 126208, false},
        {"a refused transmit tick", kTransmitList, {0, 1, 0, 0}, {kHeading}, kPosition, false},
        {"a refused untick", kReceiveList, {0, 5, 0, 7}, {kHeading}, kHeading, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sPGNListParams none{};
        if (c.kind == kReceiveList)
            Params(c.params, none);
        else
            Params(none, c.params);
        Arrive(c.kind, c.held);
        // As in the earlier untick test, a running receive download makes the untick of the held
        // heading refused.
        if (c.clicked == kHeading)
            view->OnRxUpdateFromHardware();  // the receive counts are 0 until the list arrives again
        ClearQueue();
        const std::size_t before = Rows().size();
        Click(c.kind, c.clicked);
        // Every click is refused, so only the heading stays ticked.
        EXPECT_EQ(Ticked(c.kind, c.clicked), c.clicked == kHeading) << "refused";
        const std::vector<std::vector<std::string>> rows = Rows();
        // Only the rows this click added.
        const std::vector<std::vector<std::string>> added(rows.begin() + static_cast<std::ptrdiff_t>(before), rows.end());
        if (c.logged) {
            std::vector<std::string> expected = kListFull;
            expected[0] = "Enable Rx PGN (" + std::to_string(c.clicked) + ")";
            EXPECT_THAT(added, ElementsAre(expected));
        } else {
            EXPECT_THAT(added, IsEmpty());
        }
        Arrive(c.kind, {});
    }
}

TEST_F(HardwareConfigViewWithLogTest, ARefusalLineNeverTakesARunningRequestsRow)
{
    Params({0, 0, 0, 7}, {});
    // An NMEA 0183 gateway's report queues the six requests; the first tick starts the parameters
    // request.
    Report(kNmea0183Gateway, OPERATING_MODE_TRANSFER_NORMAL);
    uiThread.Advance(kControllerTickMs);
    ASSERT_EQ(doc->RunningTaskName(), "Get Lists Params");
    Click(kReceiveList, kPosition);
    Params({0, 0, 0, 7}, {});
    // The refusal logged while the request runs gets its own row after the request's row, which
    // ends as Passed when the parameters arrive.
    EXPECT_THAT(Rows(), ElementsAre(std::vector<std::string>{"Get Lists Params", "Passed", ""}, kListFull));
}
