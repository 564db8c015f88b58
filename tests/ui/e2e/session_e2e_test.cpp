// The session end to end: two connections over the real communications library to two gateway
// simulators (an NMEA 2000 gateway on COM200, an NMEA 0183 gateway on COM202), the main window
// closed with "YES", and the application started again in the same process from the same settings
// store: both ports reopen at their rates with their column widths, splits, column sets and
// placements, and their traffic comes back. A gateway unplugged between two runs keeps its
// connection's port in the session.
#include "tests/ui/support/simulator_fixture.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/frame/status_panes.h"
#include "ui/session/session.h"
#include "ui/views/conn_view.h"
#include "ui/views/datalist/data_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>

#include <optional>
#include <string>

namespace {

constexpr int kN183Port = 202;

class SessionEndToEnd : public ui_test::SimulatorFixture {
protected:
    static constexpr int kN2KPort = kSimulatorPort;

    SessionEndToEnd()
    {
        sim::RunOptions n183;
        n183.port = kN183Port;
        n183.quiet = true;
        n183.simulator.gateway.family = sim::Family::Nmea0183;
        // The gateway hears only a line set to its own PC port rate.
        n183.simulator.gateway.portBaud = 38400;
        m_n183Gateway.Start(n183);
    }

    ~SessionEndToEnd() override
    {
        app.reset();
        m_n183Gateway.Stop();
    }

    void Start()
    {
        app.reset();
        MakeApp(&dll);
        ASSERT_TRUE(app->InitInstance());
    }

    static CNMEAConnDoc& Doc(const CNMEAConnFrame* frame) { return frame->GetDocument(); }
    static CDataView& Data(const CNMEAConnFrame* frame) { return *frame->FindView<CDataView>(); }

    // As a user drags each kept list's dividers and the bar between the columns.
    static void Arrange(CNMEAConnFrame* frame, int widthBase, int split)
    {
        for (CConnView* view : frame->Views()) {
            if (view->Kind() == ui::ViewKind::Details || view->Kind() == ui::ViewKind::HardwareConfig)
                continue;
            if (auto* list = view->findChild<QTableView*>())
                for (int i = 0; i < list->horizontalHeader()->count(); ++i)
                    list->horizontalHeader()->resizeSection(i, widthBase + 3 * i);
        }
        QSplitter& splitter = frame->Splitter();
        splitter.setSizes({split, splitter.width() - splitter.handleWidth() - split});
    }

private:
    e2e::SimulatorThread m_n183Gateway;
};

TEST_F(SessionEndToEnd, TwoLiveConnectionsClosedWithYesComeBackAsTheyWereAtTheNextStart)
{
    ASSERT_EQ(dll.State(), 0);
    Start();
    ASSERT_TRUE(app->m_portList.HasPort(kN2KPort));
    ASSERT_TRUE(app->m_portList.HasPort(kN183Port));
    ASSERT_EQ(app->m_connFrames.size(), 1u);

    CNMEAConnFrame* n2k = app->m_connFrames[0];
    n2k->showNormal();
    n2k->setGeometry(5, 5, 620, 420);
    Doc(n2k).OpenPort(kN2KPort);
    CNMEAConnFrame* n183 = app->OnFileNewConnection();
    ASSERT_NE(n183, nullptr);
    n183->setGeometry(40, 30, 560, 380);
    Doc(n183).SetBaudRate(38400);
    Doc(n183).OpenPort(kN183Port);
    ASSERT_TRUE(Doc(n2k).IsPortOpen());
    ASSERT_TRUE(Doc(n183).IsPortOpen());
    ASSERT_TRUE(Pump([&] {
        return Data(n2k).ColumnSetMode() == 1 && Data(n183).ColumnSetMode() == 2 &&
               !Doc(n2k).N2KMessages().entries.empty() &&
               !Doc(n183).N183Messages().entries.empty();
    })) << Data(n2k).ColumnSetMode() << " " << Data(n183).ColumnSetMode() << " "
        << Doc(n2k).N2KMessages().entries.size()
        << " " << Doc(n183).N183Messages().entries.size() << " " << Doc(n183).N2KMessages().entries.size();

    Arrange(n2k, 61, 330);
    Arrange(n183, 52, 180);
    n183->showMaximized();
    const ui::session::ConnFrameSession n2kBefore = ui::session::CaptureFrame(*n2k);
    const ui::session::ConnFrameSession n183Before = ui::session::CaptureFrame(*n183);
    ASSERT_EQ(n2kBefore.dataView.count, 8);
    ASSERT_EQ(n183Before.dataView.count, 7);
    ASSERT_EQ(n2kBefore.dataView.widths[7], 61 + 21);
    ASSERT_EQ(n2kBefore.splitLeft, 330);
    const QString n2kTitle = Doc(n2k).GetTitle();

    prompts.AnswerLastWish(ui::LastWishAnswer{});
    app->MainFrame()->close();
    ASSERT_TRUE(app->m_connFrames.empty());
    const auto blob = settings.ReadBinary("Session", "Data");
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->size(), 541u);

    Start();
    ASSERT_EQ(app->m_connFrames.size(), 2u);
    n2k = app->m_connFrames[0];
    n183 = app->m_connFrames[1];
    EXPECT_TRUE(Doc(n2k).IsPortOpen());
    EXPECT_TRUE(Doc(n183).IsPortOpen());
    EXPECT_EQ(Doc(n2k).Port(), kN2KPort);
    EXPECT_EQ(Doc(n183).Port(), kN183Port);
    EXPECT_EQ(Doc(n2k).Baud(), 115200);
    EXPECT_EQ(Doc(n183).Baud(), 38400);
    EXPECT_EQ(Doc(n2k).GetTitle(), n2kTitle);
    EXPECT_EQ(ui::session::CaptureFrame(*n2k), n2kBefore);
    EXPECT_EQ(ui::session::CaptureFrame(*n183), n183Before);
    EXPECT_TRUE(n183->isMaximized());
    EXPECT_EQ(app->MainFrame()->ActiveFrame(), n183);

    EXPECT_TRUE(
        Pump([&] { return !Doc(n2k).N2KMessages().entries.empty() && !Doc(n183).N183Messages().entries.empty(); }));
    EXPECT_EQ(Data(n2k).ColumnSetMode(), 1);
    EXPECT_EQ(Data(n183).ColumnSetMode(), 2);
    EXPECT_GT(Data(n2k).Model().rowCount(), 0);
    EXPECT_EQ(Data(n2k).List().horizontalHeader()->sectionSize(0), 61);
}

// The NMEA 0183 gateway runs at 38400: the connection that talked to it is left on " - NOT
// SELECTED - " (the baud box still reads 38400) and saved so; at the next start, choosing the
// gateway's port opens it at that rate, and its traffic comes.
TEST_F(SessionEndToEnd, AConnectionSavedWithNoPortOpensItsGatewayAtTheSavedRateWhenItsPortIsChosen)
{
    ASSERT_EQ(dll.State(), 0);
    // As a user picks the entry in the bar's box.
    const auto choose = [](QComboBox& box, int data) {
        const int index = box.findData(data);
        ASSERT_GE(index, 0) << data;
        box.setCurrentIndex(index);
        emit box.activated(index);
    };
    const auto choosePort = [&](int port) { choose(*app->MainFrame()->m_wndCommsBar->m_cbPort, port); };
    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    choose(*app->MainFrame()->m_wndCommsBar->m_cbBaud, 38400);
    choosePort(kN183Port);
    ASSERT_TRUE(Doc(app->m_connFrames[0]).IsPortOpen());
    choosePort(0);
    ASSERT_EQ(Doc(app->m_connFrames[0]).Port(), 0);
    ASSERT_EQ(app->MainFrame()->m_wndCommsBar->SelectedBaudRate(), 38400);
    prompts.AnswerLastWish(ui::LastWishAnswer{});
    app->MainFrame()->close();

    Start();
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    CNMEAConnFrame* frame = app->m_connFrames[0];
    EXPECT_EQ(Doc(frame).Baud(), 38400);
    EXPECT_EQ(app->MainFrame()->m_wndCommsBar->SelectedBaudRate(), 38400);
    choosePort(kN183Port);
    EXPECT_TRUE(Doc(frame).IsPortOpen());
    EXPECT_TRUE(Pump([&] { return !Doc(frame).N183Messages().entries.empty(); })) << "no traffic at the rate opened";
}

using SessionAwayEndToEnd = ui_test::SimulatorFixture;

// The gateway is unplugged between two runs: the connection keeps its port through a start and a
// save without it, and the start after it is plugged again finds it there.
TEST_F(SessionAwayEndToEnd, AGatewayAwayAtStartStaysInTheSessionAndComesBackWithItsPort)
{
    ASSERT_EQ(dll.State(), 0);
    const auto start = [&] {
        app.reset();
        MakeApp(&dll);
        return app->InitInstance();
    };
    const auto savedPort = [&] {
        const auto blob = settings.ReadBinary("Session", "Data");
        const std::optional<ui::session::Session> session = blob ? ui::session::DecodeSession(*blob) : std::nullopt;
        return session && session->frames.size() == 1 ? session->frames[0].port : -1;
    };
    ASSERT_TRUE(start());
    CNMEAConnDoc& first = app->m_connFrames.front()->GetDocument();
    first.OpenPort(kSimulatorPort);
    ASSERT_TRUE(first.IsPortOpen());
    prompts.AnswerLastWish(ui::LastWishAnswer{});
    app->MainFrame()->close();
    ASSERT_EQ(savedPort(), kSimulatorPort);

    StopSimulator();
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    ASSERT_TRUE(start());
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    CNMEAConnDoc& away = app->m_connFrames.front()->GetDocument();
    EXPECT_FALSE(away.IsPortOpen());
    EXPECT_EQ(away.Port(), kSimulatorPort);
    EXPECT_EQ(prompts.MessageTexts(), QStringList{"COM port 200 is not present: it is unplugged, or its device is "
                                                  "gone. Plug it in and choose it again, or select a different port."});
    EXPECT_EQ(app->MainFrame()->m_wndCommsBar->PortColour(), ui::kPortInUse);
    EXPECT_EQ(app->MainFrame()->m_wndCommsBar->m_cbPort->currentText(), "COM200 (not present)");
    const ui::StatusPanes& panes = *app->MainFrame()->m_statusPanes;
    EXPECT_TRUE(Pump([&] { return panes.Text(ui::ID_PANE_PORT) == "COM 200 (not present)"; }));
    prompts.AnswerLastWish(ui::LastWishAnswer{});
    app->MainFrame()->close();
    EXPECT_EQ(savedPort(), kSimulatorPort);

    e2e::SimulatorThread pluggedAgain;
    sim::RunOptions options;
    options.port = kSimulatorPort;
    options.quiet = true;
    pluggedAgain.Start(options);
    ASSERT_TRUE(start());
    ASSERT_EQ(app->m_connFrames.size(), 1u);
    CNMEAConnDoc& back = app->m_connFrames.front()->GetDocument();
    EXPECT_TRUE(back.IsPortOpen());
    EXPECT_TRUE(back.GetTitle().startsWith("COM200: "));
    EXPECT_TRUE(Pump([&] { return !back.N2KMessages().entries.empty(); }));
    prompts.AnswerLastWish(ui::LastWishAnswer{});
    app->MainFrame()->close();
    // The application goes before the simulator it talks to.
    app.reset();
}

}  // namespace
