/*
 * Tests the request plans behind the hardware configuration view. It covers the fixed plans for
 * operating mode, refresh, list update and list default, the plan Apply builds from pending PGN
 * enable changes, and which control each running task disables. Every PlannedRequest is turned
 * into a request through MakeRequest, and plans are compared as lists of task name ids in order.
 * The apply test also checks the PGN and five entry fields of each SetPGNEnable request. It also
 * checks which PGN lists ApplyListRequests leaves empty afterwards.
 */
#include "ui/views/hwconfig/hwconfig_requests.h"

#include "resources/strings/string_table.h"

#include <gtest/gtest.h>

namespace {

// Builds a request for each planned entry in plan order and keeps only its name id, so a whole
// plan compares as one vector of string ids; an empty plan gives an empty vector.
std::vector<uint32_t> NameIds(const RequestPlan& plan)
{
    std::vector<uint32_t> ids;
    for (const PlannedRequest& p : plan)
        ids.push_back(MakeRequest(p)->GetNameId());
    return ids;
}

// Short alias so the entry tables below fit on a line.
constexpr uint32_t kE = kUserEnabledWord;

}  // namespace

// Operating mode reads the list parameters and both lists before the port settings, while refresh
// reads the port settings first. Update and default touch only the named list, and default resets
// the list before reading it back.
TEST(HardwareConfigRequests, FixedSequencesInTheirOrder)
{
    EXPECT_EQ(NameIds(OperatingModeRequests()),
              (std::vector<uint32_t>{IDS_TASK_GET_LISTS_PARAMS, IDS_TASK_DOWNLOAD_RX_LIST, IDS_TASK_DOWNLOAD_TX_LIST,
                                     IDS_TASK_GET_PORT_PCODE, IDS_TASK_GET_PORT_BAUD, IDS_TASK_GET_HARDWARE_BAUD}));
    EXPECT_EQ(NameIds(RefreshRequests()),
              (std::vector<uint32_t>{IDS_TASK_GET_PORT_BAUD, IDS_TASK_GET_HARDWARE_BAUD, IDS_TASK_GET_PORT_PCODE,
                                     IDS_TASK_GET_LISTS_PARAMS, IDS_TASK_DOWNLOAD_RX_LIST, IDS_TASK_DOWNLOAD_TX_LIST}));
    EXPECT_EQ(NameIds(UpdateListRequests(kTransmitList)),
              (std::vector<uint32_t>{IDS_TASK_GET_LISTS_PARAMS, IDS_TASK_DOWNLOAD_TX_LIST}));
    EXPECT_EQ(NameIds(UpdateListRequests(kReceiveList)),
              (std::vector<uint32_t>{IDS_TASK_GET_LISTS_PARAMS, IDS_TASK_DOWNLOAD_RX_LIST}));
    EXPECT_EQ(NameIds(DefaultListRequests(kTransmitList)),
              (std::vector<uint32_t>{IDS_TASK_DEFAULT_TX_LIST, IDS_TASK_GET_LISTS_PARAMS, IDS_TASK_DOWNLOAD_TX_LIST}));
    EXPECT_EQ(NameIds(DefaultListRequests(kReceiveList)),
              (std::vector<uint32_t>{IDS_TASK_DEFAULT_RX_LIST, IDS_TASK_GET_LISTS_PARAMS, IDS_TASK_DOWNLOAD_RX_LIST}));
}

TEST(HardwareConfigRequests, ApplySendsEachPendingChangeThenCommitsAndDownloadsAgain)
{
    struct Change {
        int32_t kind;
        uint32_t pgn;
        sPGNListEntry entry;
    };
    struct Case {
        const char* what;
        std::vector<Change> working;
        std::vector<uint32_t> expected;
        std::vector<std::pair<uint32_t, sPGNListEntry>> sent;  // the SetPGNEnable requests' PGN and words
        bool txEmptied;
        bool rxEmptied;
    };
    // Desired equals state here, which the cases treat as nothing pending; the words 7 and 8 show
    // that such an entry is not sent whatever its words hold.
    const sPGNListEntry held{1, 1, 0, 7, 8};
    // Worked example, last case: transmit 127250 goes from state 0 to desired 1 and is enabled,
    // and 127251 goes from 1 to 0 and is disabled. Receive 59904 and 130306 are enabled in
    // ascending PGN order although 130306 was placed first, and the held 129025 is skipped. Then
    // one commit, one activate and one list parameters read follow, with the transmit download
    // before the receive one.
    const Case cases[] = {
        {"nothing pending sends nothing", {{kTransmitList, 127250, held}, {kReceiveList, 129025, {1, 1, 1, 5, 0}}}, {},
         {}, false, false},
        {"a transmit tick",
         {{kTransmitList, 127250, {1, 0, 0, kE, kE}}, {kTransmitList, 127251, held}},
         {IDS_TASK_ENABLE_TX_PGN, IDS_TASK_COMMIT_LISTS, IDS_TASK_ACTIVATE_LISTS, IDS_TASK_GET_LISTS_PARAMS,
          IDS_TASK_DOWNLOAD_TX_LIST},
         {{127250, {1, 0, 0, kE, kE}}},
         true,
         false},
        {"a receive untick of a held PGN goes out with the gateway's mask",
         {{kReceiveList, 129025, {0, 1, 0, 0x3FFFF00, 0}}},
         {IDS_TASK_DISABLE_RX_PGN, IDS_TASK_COMMIT_LISTS, IDS_TASK_ACTIVATE_LISTS, IDS_TASK_GET_LISTS_PARAMS,
          IDS_TASK_DOWNLOAD_RX_LIST},
         {{129025, {0, 1, 0, 0x3FFFF00, 0}}},
         false,
         true},
        {"both lists, each in ascending PGN order, transmit first",
         {{kReceiveList, 130306, {1, 0, 0, kE, 0}},
          {kReceiveList, 59904, {1, 0, 0, kE, 0}},
          {kReceiveList, 129025, held},
          {kTransmitList, 127251, {0, 1, 0, 3, 4}},
          {kTransmitList, 127250, {1, 0, 0, kE, kE}}},
         {IDS_TASK_ENABLE_TX_PGN, IDS_TASK_DISABLE_TX_PGN, IDS_TASK_ENABLE_RX_PGN, IDS_TASK_ENABLE_RX_PGN,
          IDS_TASK_COMMIT_LISTS, IDS_TASK_ACTIVATE_LISTS, IDS_TASK_GET_LISTS_PARAMS, IDS_TASK_DOWNLOAD_TX_LIST,
          IDS_TASK_DOWNLOAD_RX_LIST},
         {{127250, {1, 0, 0, kE, kE}}, {127251, {0, 1, 0, 3, 4}}, {59904, {1, 0, 0, kE, 0}}, {130306, {1, 0, 0, kE, 0}}},
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PGNEnableLists lists;
        for (const Change& ch : c.working)
            lists.List(ch.kind)->pgns[ch.pgn] = ch.entry;
        // The lists are passed in and changed; their emptiness is checked after the plan is
        // examined.
        const RequestPlan plan = ApplyListRequests(lists);
        EXPECT_EQ(NameIds(plan), c.expected);
        std::vector<std::pair<uint32_t, sPGNListEntry>> sent;
        for (const PlannedRequest& p : plan) {
            auto request = MakeRequest(p);
            // Every planned request must be a CPGNDataRequest; the ASSERT ends this case before a
            // null is used.
            auto* pgnRequest = dynamic_cast<CPGNDataRequest*>(request.get());
            ASSERT_NE(pgnRequest, nullptr);
            if (pgnRequest->m_code == PGNDataRequest_e::SetPGNEnable)
                sent.emplace_back(pgnRequest->m_pgn, pgnRequest->m_entry);
            // Only SetPGNEnable and DownloadList name a list; the commit, activate and parameter
            // requests must carry kNoPGNList.
            const bool listed = pgnRequest->m_code == PGNDataRequest_e::SetPGNEnable ||
                                pgnRequest->m_code == PGNDataRequest_e::DownloadList;
            EXPECT_EQ(pgnRequest->m_list != kNoPGNList, listed);
        }
        // The sizes are asserted first so the indexed loop below stays in range of both vectors.
        ASSERT_EQ(sent.size(), c.sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const sPGNListEntry& a = sent[i].second;
            const sPGNListEntry& b = c.sent[i].second;
            EXPECT_EQ(sent[i].first, c.sent[i].first);
            // The five fields are packed into arrays so one check compares them all and prints
            // both sides on a mismatch.
            EXPECT_EQ((std::array{a.desired, a.state, a.display, a.word1, a.word2}),
                      (std::array{b.desired, b.state, b.display, b.word1, b.word2}));
        }
        // A list the plan sent changes for must end empty, and a list nothing was placed in stays
        // empty. A list holding only held entries keeps them: in the first case, transmit keeps
        // 127250.
        EXPECT_EQ(lists.m_txPGNList.pgns.empty(), c.txEmptied || c.working.empty() ||
                                                      std::none_of(c.working.begin(), c.working.end(),
                                                                   [](auto& ch) { return ch.kind == kTransmitList; }));
        EXPECT_EQ(lists.m_rxPGNList.pgns.empty(), c.rxEmptied ||
                                                      std::none_of(c.working.begin(), c.working.end(),
                                                                   [](auto& ch) { return ch.kind == kReceiveList; }));
    }
}

// List download, default and clear tasks map to their list's control, and reading the P-code maps
// to the P-code box. Setting the P-code, reading list parameters, enabling a PGN and id 0 all map
// to None.
TEST(HardwareConfigRequests, RunningRequestsDisableTheControlTheyBelongTo)
{
    const std::pair<uint32_t, CommandControl> cases[] = {
        {IDS_TASK_DOWNLOAD_RX_LIST, CommandControl::ReceiveList}, {IDS_TASK_DEFAULT_RX_LIST, CommandControl::ReceiveList},
        {IDS_TASK_CLEAR_RX_LIST, CommandControl::ReceiveList},    {IDS_TASK_DOWNLOAD_TX_LIST, CommandControl::TransmitList},
        {IDS_TASK_DEFAULT_TX_LIST, CommandControl::TransmitList}, {IDS_TASK_CLEAR_TX_LIST, CommandControl::TransmitList},
        {IDS_TASK_GET_PORT_PCODE, CommandControl::PCodeBox},      {IDS_TASK_SET_PORT_PCODE, CommandControl::None},
        {IDS_TASK_GET_LISTS_PARAMS, CommandControl::None},        {IDS_TASK_ENABLE_RX_PGN, CommandControl::None},
        {0, CommandControl::None},
    };
    for (const auto& [id, control] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(ControlForTask(id), control);
    }
}
