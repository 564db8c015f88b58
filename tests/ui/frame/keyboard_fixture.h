// The main window as the keyboard's tests drive it: started with port 7 listed, shown and active at a
// fixed size, the keys pressed as the user presses them, to the widget that has the focus.
#pragma once

#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/views/datalist/datalist_test_messages.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/views/commandlog/log_view.h"
#include "ui/views/datalist/data_list_model.h"

#include <QApplication>
#include <QTest>

#include <string>

namespace ui_test {

// The widget's class and object name, for a failure's message.
inline std::string Describe(const QWidget* widget)
{
    if (widget == nullptr)
        return "no widget";
    return widget->metaObject()->className() + std::string(" ") + widget->objectName().toStdString();
}

class KeyboardFixture : public AppFixture {
protected:
    static constexpr int32_t kNmea2000GatewayModel = 14;

    KeyboardFixture()
    {
        MakeApp();
        app->m_portList.ports[7] = PortInfo{"COM7", "Simulated gateway"};
        EXPECT_TRUE(app->InitInstance());
        Main().resize(1200, 800);
        Main().show();
        Main().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    CNMEAConnFrame& Frame() { return *Main().ActiveFrame(); }
    CNMEAConnDoc& Doc() { return Frame().GetDocument(); }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    // The key as the user presses it: to the widget that has the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focus() != nullptr ? Focus() : static_cast<QWidget*>(&Main()), key, modifiers);
    }
    // Port 7 open on an NMEA 2000 gateway that reports the mode.
    void OpenPort(OperatingMode_e mode = OPERATING_MODE_TRANSFER_NORMAL)
    {
        Doc().OpenPort(7);
        Link(Doc()).m_device.m_modelId = kNmea2000GatewayModel;
        Doc().Events().OperatingModeReceived.Fire(mode);
    }
    // Port 7 open, with rows in every list: three devices on the bus, three messages in the list (the
    // first decoded in Details, its sender in Properties) and two lines in the log.
    void FillEveryList()
    {
        OpenPort();
        CConnection& link = Link(Doc());
        for (uint8_t address : {10, 35, 36}) {
            sCANName name{};
            name.uniqueNumber = address;
            name.manufacturerCode = 273;
            name.industryGroup = 4;
            link.m_bus.ProcessAddressClaim(address, name);
        }
        for (uint8_t source : {35, 36, 10}) {
            N2KMsg_s message = datalist_test::Message(127250, source, {source, 1, 2, 3, 4, 5, 6, 7});
            link.m_n2kStock.OnMessage(message);
        }
        uiThread.Advance(ui::datalist::DataListModel::kPublishPeriodMs);
        for (const char* line : {"Harbour", "Quay"})
            Frame().FindView<CLogView>()->AddLine(line, "", "");
        QApplication::processEvents();
    }
};

}  // namespace ui_test
