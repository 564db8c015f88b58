// The data view against the gateway simulator through the real communications library: every
// message kind of the simulated network gets its row with the interval the simulator sends it at,
// a data-instance change made from the list is applied by the simulated tank, no row follows a
// port closed in a burst, and on Qt's own event loop the window keeps responding through a burst at
// ten times a full bus.
#include "platform/qt/qt_ui_thread.h"
#include "tests/support/deadline.h"
#include "tests/ui/support/simulator_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/support/section_sizes.h"
#include "tools/simulator/devices.h"
#include "ui/document/conn_doc.h"
#include "ui/views/datalist/data_view.h"
#include "ui/views/datalist/mod_data_inst_dlg.h"
#include "ui/views/detail/detail_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <ctime>
#include <map>
#include <set>
#include <utility>
#include <vector>

namespace {

using ui::datalist::DataListModel;

// The interface's own work between two turns of its event loop, at the most. Builds without
// optimisation, or with the sanitizers' checks on every access, do the same work several times
// slower, so they are held to a wider bound.
// Such builds cannot carry the burst itself either (the simulator and the library run in this
// process, just as slowed), so its throughput and losses are judged only at full speed.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr bool kFullSpeed = true;
constexpr double kLongestWorkMs = 50;
#else
constexpr bool kFullSpeed = false;
constexpr double kLongestWorkMs = 250;
#endif

class DataViewEndToEnd : public ui_test::SimulatorFixture {
protected:
    DataViewEndToEnd()
    {
        app->OnTransferReceiveAll();
        doc = CNMEAConnDoc::Create(*app, &dll);
        view = std::make_unique<CDataView>(*doc);
        view->OnInitialUpdate();
        doc->OpenPort(kSimulatorPort);
    }
    ~DataViewEndToEnd() override
    {
        if (doc)
            doc->OpenPort(0);
        view.reset();
        doc.reset();
    }

    DataListModel& Model() { return view->Model(); }
    std::string Text(int row, int column) { return Model().data(Model().index(row, column)).toString().toStdString(); }
    // The row of a PGN from a source whose data begins with the byte, or -1.
    int FindRow(uint32_t pgn, uint8_t source, std::optional<uint8_t> firstByte = std::nullopt)
    {
        for (int r = 0; r < Model().rowCount(); ++r) {
            const N2KMsg_s& m = doc->N2KMessages().entries[static_cast<std::size_t>(Model().EntryAt(r))].message;
            if (m.pgn == pgn && m.source == source && (!firstByte || m.data[0] == *firstByte))
                return r;
        }
        return -1;
    }

    std::unique_ptr<CNMEAConnDoc> doc;
    std::unique_ptr<CDataView> view;
};

TEST_F(DataViewEndToEnd, EveryMessageKindShowsTheIntervalItIsSentAt)
{
    // (PGN, source) to the simulator's interval; the second-or-faster ones settle in a few seconds.
    std::map<std::pair<uint32_t, uint8_t>, uint32_t> expected;
    for (const sim::SimDevice& device : sim::DefaultDevices())
        for (const sim::TrafficStream& stream : device.streams)
            if (stream.intervalMs <= 1000)
                expected[{stream.pgn, device.preferredAddress}] = stream.intervalMs;
    const auto allShown = [&] {
        for (const auto& [key, interval] : expected) {
            const int row = FindRow(key.first, key.second);
            if (row < 0 || Text(row, Model().IntervalColumn()).empty())
                return false;
        }
        return true;
    };
    ASSERT_TRUE(Pump(allShown));
    EXPECT_EQ(view->ColumnSetMode(), 1);
    for (const auto& [key, interval] : expected) {
        for (int r = 0; r < Model().rowCount(); ++r) {
            if (Text(r, 1) != std::to_string(key.first) || Text(r, 2) != std::to_string(key.second))
                continue;
            const double shown = std::stod(Text(r, Model().IntervalColumn())) * 1000;
            EXPECT_NEAR(shown, interval, interval * 0.1) << "PGN " << key.first << " from " << int(key.second);
        }
    }
}

TEST_F(DataViewEndToEnd, TheSimulatedTankTakesTheInstanceChangedFromTheList)
{
    constexpr uint8_t kEngineGateway = 51;
    constexpr uint8_t kTankOneFreshWater = 0x11;  // fluid instance 1, fluid type 1
    ASSERT_TRUE(Pump([&] { return FindRow(127505, kEngineGateway, kTankOneFreshWater) >= 0; }));
    const int row = FindRow(127505, kEngineGateway, kTankOneFreshWater);
    view->List().selectionModel()->select(Model().index(row, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    std::unique_ptr<QMenu> menu = view->MakeContextMenu(1);
    ASSERT_NE(menu, nullptr);
    view->m_runDialog = [](CModDataInstDlg& dialog) {
        EXPECT_EQ(dialog.CurrentValueEdit().text(), "1");
        dialog.NewValueEdit().clear();
        QTest::keyClicks(&dialog.NewValueEdit(), "3");
        dialog.ModifyButton().click();
        return dialog.result();
    };
    menu->actions()[0]->trigger();
    EXPECT_TRUE(Pump([&] { return FindRow(127505, kEngineGateway, 0x13) >= 0; }))
        << "the tank now sends instance 3 and keeps its fluid type";
}

TEST_F(DataViewEndToEnd, RowsAtTheAddressADeviceLeftStayGoneAfterAPortRateChange)
{
    const auto rowsFrom = [&](uint8_t source) {
        int rows = 0;
        for (int r = 0; r < Model().rowCount(); ++r)
            if (doc->N2KMessages().entries[static_cast<std::size_t>(Model().EntryAt(r))].message.source == source)
                ++rows;
        return rows;
    };
    const uint8_t displayAddress = sim::DefaultDevices().back().preferredAddress;
    ASSERT_TRUE(Pump([&] { return rowsFrom(displayAddress) > 0 && rowsFrom(12) > 0; }));

    // The display claims the compass's address; the device with the higher NAME moves on.
    const std::string settled = Control("conflict");
    const std::size_t moves = settled.find(" moves to ");
    ASSERT_NE(moves, std::string::npos) << settled;
    const auto movedTo = static_cast<uint8_t>(std::stoi(settled.substr(moves + 10)));
    ASSERT_TRUE(Pump([&] {
        return doc->Bus().FindNode(movedTo) != nullptr && doc->Bus().FindNode(displayAddress) == nullptr &&
               rowsFrom(12) > 0;
    })) << settled;
    EXPECT_EQ(rowsFrom(displayAddress), 0);

    // Choosing the rate again closes the port and opens it at that rate; the stores stay.
    doc->SetBaudRate(doc->Baud());
    ASSERT_EQ(view->ColumnSetMode(), 0);
    const uint64_t later = uiThread.Now() + 1500;
    ASSERT_TRUE(Pump([&] { return uiThread.Now() >= later && view->ColumnSetMode() == 1 && rowsFrom(12) > 0; }));
    EXPECT_EQ(rowsFrom(displayAddress), 0) << "no device is left at " << int(displayAddress);
    EXPECT_EQ(doc->Bus().FindNode(displayAddress), nullptr);
}

// Choosing the rate again closes the port and opens it at that rate, the stores kept: the
// highlighted message is highlighted again, and shown, when it arrives again, instead of row 1.
TEST_F(DataViewEndToEnd, ARateChangeKeepsTheHighlightOnTheSameMessage)
{
    std::set<std::pair<uint32_t, uint8_t>> frequent;  // (PGN, source) sent at least every second
    for (const sim::SimDevice& device : sim::DefaultDevices())
        for (const sim::TrafficStream& stream : device.streams)
            if (stream.intervalMs <= 1000)
                frequent.insert({stream.pgn, device.preferredAddress});
    const auto isFrequent = [&](int row) {
        const N2KMsg_s& m = doc->N2KMessages().entries[static_cast<std::size_t>(Model().EntryAt(row))].message;
        return frequent.count({m.pgn, m.source}) > 0;
    };
    const auto lastFrequentRow = [&] {
        for (int r = Model().rowCount() - 1; r > 0; --r)
            if (isFrequent(r))
                return r;
        return -1;
    };
    ASSERT_TRUE(Pump([&] { return lastFrequentRow() > 0; }));
    const int chosenRow = lastFrequentRow();
    view->List().selectionModel()->select(Model().index(chosenRow, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->OnClick();
    const int64_t chosen = doc->N2KMessages().entries[static_cast<std::size_t>(Model().EntryAt(chosenRow))].key;

    doc->SetBaudRate(doc->Baud());
    ASSERT_EQ(view->ColumnSetMode(), 0);
    const auto chosenHighlighted = [&] {
        const int row = view->SelectedRow();
        if (view->ColumnSetMode() != 1 || row < 0)
            return false;
        const int entry = Model().EntryAt(row);
        return doc->N2KMessages().entries[static_cast<std::size_t>(entry)].key == chosen &&
               doc->Selection().Highlighted().entry == entry;
    };
    EXPECT_TRUE(Pump(chosenHighlighted)) << "highlighted: row " << view->SelectedRow() << " of " << Model().rowCount();
}

// Choosing no port in the middle of a burst: what the library had handed over and the interface had
// not shown yet goes with the close, so the emptied list stays empty and the Details, which showed
// the highlighted message, decode nothing more.
TEST_F(DataViewEndToEnd, NoRowAndNoDecodeFollowTheCloseOfAPortInABurst)
{
    CDetailedView details(*doc);
    details.OnInitialUpdate();
    ASSERT_TRUE(Pump([&] { return Model().rowCount() > 0; }));
    view->List().selectionModel()->select(Model().index(0, 0),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->OnClick();
    ASSERT_EQ(details.Tree().topLevelItemCount(), 1);

    bool closed = false;
    int arrivedAfterClose = 0;
    ScopedConnections watch;
    watch.Connect(doc->Events().PortClosed, [&] {
        closed = true;
        return 0;
    });
    watch.Connect(doc->N2KMessages().Updated, [&](const N2KMsg_s&, int) {
        arrivedAfterClose += closed;
        return 0;
    });
    Control("burst 10x 2");
    // The burst's copies wait in the queue, not yet handled, when the port closes.
    ASSERT_TRUE(testing_support::WaitFor([&] { return uiThread.QueuedMessageCount() >= 500; }));
    doc->OpenPort(0);
    ASSERT_TRUE(closed);
    const uint64_t later = uiThread.Now() + 500;
    ASSERT_TRUE(Pump([&] { return uiThread.Now() >= later; }));
    EXPECT_EQ(arrivedAfterClose, 0);
    EXPECT_EQ(Model().rowCount(), 0);
    EXPECT_EQ(details.Tree().topLevelItemCount(), 0);
    EXPECT_EQ(details.ShownIndex(), -1);
}

// Qt's event loop runs the user-interface thread here, as in the program, and the view is painted.
// A probe timer every 10 ms measures how long the loop goes without serving it during a burst of
// 18,000 messages a second, in the thread's own CPU time: the work the interface does. (The wall
// clock, printed too, also holds whatever else the machine runs.) A shared machine still lends a
// burst now and then a stretch that is not the program's, so three bursts are run and the quietest
// is held to the bound; work the interface did every time (a repaint per message, say) shows in all
// three. The posted copies wait in the thread's queue, which refuses them once it holds
// kPostedMessageLimit; the window counts every copy refused, and none may be.
TEST_F(DataViewEndToEnd, TheWindowKeepsRespondingThroughABurstAtTenTimesAFullBus)
{
    doc->OpenPort(0);
    view.reset();
    doc.reset();
    platform::QtUiThread qtThread;
    {
        platform::ScopedUiThread scoped(qtThread);
        doc = CNMEAConnDoc::Create(*app, &dll);
        view = std::make_unique<CDataView>(*doc);
        view->OnInitialUpdate();
        view->resize(1000, 700);
        view->show();
        uint64_t messages = 0;
        boost::function<int(N2KMsg_s&)> count = [&](N2KMsg_s&) { return static_cast<int>(++messages); };
        ui_test::Link(*doc).m_device.N2KMessageReceived.Connect(&count);

        const auto threadCpuMs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) * 1000 + static_cast<double>(t.tv_nsec) / 1e6;
        };
        QElapsedTimer clock;
        qint64 lastWall = 0;
        double lastCpu = 0;
        qint64 longestWall = 0;
        double longestCpu = 0;
        std::size_t peakQueued = 0;
        bool measuring = false;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 wall = clock.elapsed();
            const double cpu = threadCpuMs();
            if (measuring) {
                longestWall = std::max(longestWall, wall - lastWall);
                longestCpu = std::max(longestCpu, cpu - lastCpu);
                peakQueued = std::max(peakQueued, qtThread.QueuedMessageCount());
            }
            lastWall = wall;
            lastCpu = cpu;
        });
        const auto run = [&](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };

        doc->OpenPort(kSimulatorPort);
        clock.start();
        probe.start(10);
        run(1500);  // the gateway's mode, the devices' claims and the first rows
        constexpr int kBursts = 3;
        constexpr int kBurstSeconds = 2;
        double quietest = std::numeric_limits<double>::max();
        const uint64_t first = messages;
        for (int burst = 0; burst < kBursts; ++burst) {
            const uint64_t before = messages;
            Control("burst 10x " + std::to_string(kBurstSeconds));
            longestWall = 0;
            longestCpu = 0;
            peakQueued = 0;
            lastWall = clock.elapsed();
            lastCpu = threadCpuMs();
            measuring = true;
            run(kBurstSeconds * 1000);
            measuring = false;
            run(300);  // the burst's tail
            const uint64_t during = messages - before;
            std::printf("burst %d: %llu messages in %d s; the event loop's longest wait %.1f ms of its own work "
                        "(%lld ms on the wall clock); at most %zu posted copies queued when sampled\n",
                        burst + 1, static_cast<unsigned long long>(during), kBurstSeconds, longestCpu,
                        static_cast<long long>(longestWall), peakQueued);
            quietest = std::min(quietest, longestCpu);
        }
        run(1000);  // what a slow machine still has on its way
        const uint64_t lost = ui_test::Link(*doc).m_msgWnd.LostMessages();
        std::printf("posted copies lost: %llu\n", static_cast<unsigned long long>(lost));
        EXPECT_LT(quietest, kLongestWorkMs) << "the interface never works longer without serving its loop";
        if (kFullSpeed) {
            EXPECT_GT(messages - first, 18'000u * kBurstSeconds * kBursts * 8 / 10) << "the bursts came through";
            EXPECT_EQ(lost, 0u) << "no posted copy was refused";
            EXPECT_GT(view->Model().rowCount(), 30);
        } else {
            EXPECT_GT(messages - first, 0u);
            EXPECT_GT(view->Model().rowCount(), 0);
        }

        ui_test::Link(*doc).m_device.N2KMessageReceived.Disconnect(&count);
        doc->OpenPort(0);
        view.reset();
        doc.reset();
    }
}

// The user narrows "Name" and widens "Data"; choosing the rate again closes the port and opens it,
// and the columns come back as the user left them.
TEST_F(DataViewEndToEnd, ARateChangeKeepsTheColumnWidthsTheUserGave)
{
    ASSERT_TRUE(Pump([&] { return view->ColumnSetMode() == 1 && Model().rowCount() > 0; }));
    QHeaderView& header = *view->List().horizontalHeader();
    header.resizeSection(4, header.sectionSize(4) / 2);
    header.resizeSection(7, header.sectionSize(7) + 40);
    const std::vector<int> given = ui_test::SectionSizes(header);

    doc->SetBaudRate(doc->Baud());
    ASSERT_EQ(view->ColumnSetMode(), 0);
    ASSERT_TRUE(Pump([&] { return view->ColumnSetMode() == 1 && Model().rowCount() > 0; }));
    EXPECT_EQ(ui_test::SectionSizes(header), given);
}

}  // namespace
