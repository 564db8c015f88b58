// The main window as it first opens, at its default size (two thirds of the screen), on the screen
// this program is run on: ctest runs it on a screen of 1280 x 800 at scale 1, 1920 x 1200 at 1.5 and
// 2560 x 1600 at 2, where the window is 853 x 533 points each time. A gateway in operating mode 2,
// its port chosen from the keyboard: the whole communications bar and both meters are in sight.
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/doc_link.h"
#include "tests/ui/support/fake_library.h"
#include "ui/controls/led.h"
#include "ui/controls/text_progress_ctrl.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/comms_bar.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/loading_bar.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/port_combo_box.h"
#include "ui/views/datalist/data_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kGatewayPort = 200;

std::string Describe(const QWidget* widget)
{
    return widget == nullptr ? "no widget" : widget->objectName().toStdString();
}

class DefaultWindow : public ui_test::AppFixture {
protected:
    DefaultWindow()
    {
        MakeApp();
        // The gateway simulator's port, as the port list finds it, and an adapter whose long name
        // makes the port box the widest control of the bar.
        app->m_portList.ports[kGatewayPort] = PortInfo{"COM200", ""};
        app->m_portList.ports[3] = PortInfo{"COM3", "Dual RS-422 to USB Bridge Controller"};
        EXPECT_TRUE(app->InitInstance());
        Main().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }

    CMainFrame& Main() { return *app->MainFrame(); }
    CCommsBar& Bar() { return *Main().m_wndCommsBar; }
    CNMEAConnDoc& Doc() { return Main().ActiveFrame()->GetDocument(); }
    static QWidget* Focus() { return QApplication::focusWidget(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(Focus() != nullptr ? Focus() : static_cast<QWidget*>(&Main()), key, modifiers);
    }
    void Settle()
    {
        uiThread.Advance(100);
        QApplication::processEvents();
    }

    // The port box reached by F6 from the message list, the gateway's port chosen there with Down; the
    // gateway passes all traffic, and both meters read 100 %, their longest texts.
    void ChooseTheGatewayFromTheKeyboard()
    {
        Main().ActiveFrame()->FindView<CDataView>()->List().setFocus();
        Press(Qt::Key_F6);
        Press(Qt::Key_F6);
        ASSERT_EQ(Focus(), Bar().m_cbPort) << "F6 twice goes to " << Describe(Focus());
        Press(Qt::Key_Down);
        ASSERT_EQ(Doc().Port(), kGatewayPort);
        ASSERT_TRUE(Doc().IsPortOpen());
        ui_test::Link(Doc()).m_device.m_operatingMode = OPERATING_MODE_TRANSFER_RECEIVE_ALL;
        ui_test::FakeLibrary().rxLoading = 100000;
        Settle();
        Doc().Events().BusLoadReceived.Fire(100);
        Settle();
        ASSERT_EQ(Main().m_wndBusLoadBar->m_meter->DisplayText(), "NMEA 2000 Bus Load (100%)");
        ASSERT_EQ(Main().m_wndRxLoadBar->m_meter->DisplayText(), "PC Receive Load (100%)");
    }

    std::vector<std::pair<const char*, QWidget*>> BarControls()
    {
        return {{"port box", Bar().m_cbPort},
                {"baud box", Bar().m_cbBaud},
                {"lamp", Bar().m_led},
                {"bus-load meter", Main().m_wndBusLoadBar->m_meter},
                {"receive-load meter", Main().m_wndRxLoadBar->m_meter}};
    }

    // Shown, inside the window, neither cut off nor on a band that shows its "»".
    testing::AssertionResult ShownWhole(QWidget& control)
    {
        if (!control.isVisible())
            return testing::AssertionFailure() << "hidden";
        const QRect inWindow(control.mapTo(&Main(), QPoint(0, 0)), control.size());
        if (!Main().rect().contains(inWindow))
            return testing::AssertionFailure() << "at " << inWindow.x() << "," << inWindow.y() << " "
                                               << inWindow.width() << " x " << inWindow.height() << ", outside the "
                                               << Main().width() << " x " << Main().height() << " window";
        if (!QRegion(control.rect()).subtracted(control.visibleRegion()).isEmpty())
            return testing::AssertionFailure() << "cut off: " << control.visibleRegion().boundingRect().width()
                                               << " of " << control.width() << " points wide in sight";
        QWidget* band = control.parentWidget();
        while (band != nullptr && qobject_cast<QToolBar*>(band) == nullptr)
            band = band->parentWidget();
        if (band == nullptr)
            return testing::AssertionFailure() << "on no band";
        for (QToolButton* more : band->findChildren<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            if (more->isVisible())
                return testing::AssertionFailure() << "its band " << Describe(band) << " shows its \"»\"";
        return testing::AssertionSuccess();
    }
};

TEST_F(DefaultWindow, WithAGatewayInModeTwoEveryControlOfTheBarAndBothMetersAreShownWhole)
{
    const QSize screen = Main().screen()->availableGeometry().size();
    EXPECT_EQ(Main().size(), screen * 2 / 3) << "the window at its default size";
    ChooseTheGatewayFromTheKeyboard();

    for (const auto& [name, control] : BarControls())
        EXPECT_TRUE(ShownWhole(*control)) << name;

    // The port box: as wide as its longest entry needs, no wider.
    CPortComboBox& box = *Bar().m_cbPort;
    QStyleOptionComboBox option;
    option.initFrom(&box);
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    // The text's room: its advance, or its letters' ink where that reaches further.
    int longest = 0;
    for (int i = 0; i < box.count(); ++i) {
        const QString text = box.itemText(i);
        const QFontMetrics metrics = box.fontMetrics();
        longest = std::max({longest, metrics.horizontalAdvance(text), metrics.boundingRect(text).width()});
    }
    EXPECT_GE(field.width(), longest) << "the longest entry in the box's field";
    const QSize needed =
        box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(longest, box.fontMetrics().height()), &box);
    EXPECT_LE(box.width(), needed.width());

    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), Bar().m_cbBaud) << "Tab from the port box goes to " << Describe(Focus());
}

// Narrower and narrower, down to the narrowest the window takes: every control of the bar stays in
// sight, and F6 and Tab reach both boxes.
TEST_F(DefaultWindow, ANarrowerWindowKeepsEveryControlOfTheBarInSightAndWithinReachOfTheKeyboard)
{
    ChooseTheGatewayFromTheKeyboard();
    int width = Main().width();
    while (true) {
        SCOPED_TRACE(testing::Message() << "a window " << Main().width() << " x " << Main().height());
        for (const auto& [name, control] : BarControls())
            EXPECT_TRUE(ShownWhole(*control)) << name;
        Main().ActiveFrame()->FindView<CDataView>()->List().setFocus();
        Press(Qt::Key_F6);
        Press(Qt::Key_F6);
        EXPECT_EQ(Focus(), Bar().m_cbPort) << "F6 twice goes to " << Describe(Focus());
        Press(Qt::Key_Tab);
        EXPECT_EQ(Focus(), Bar().m_cbBaud) << "Tab from the port box goes to " << Describe(Focus());

        if (width <= Main().minimumWidth())
            break;
        width = std::max(width - 60, Main().minimumWidth());
        Main().resize(width, Main().height());
        Settle();
        width = Main().width();
    }
    EXPECT_LT(Main().width(), 500) << "the bands go onto rows of their own";
}

}  // namespace
