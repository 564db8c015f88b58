// The main window connected to the gateway simulator, photographed for the README: a fixed size,
// style and font on the offscreen platform. The picture goes to $KEELSIGHT_SCREENSHOTS_DIR (the
// README's is docs/images), else to a folder of the test's own; it is never compared pixel for pixel.
#include "tests/ui/support/simulator_fixture.h"
#include "ui/document/conn_doc.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/status_panes.h"
#include "ui/views/datalist/data_list_model.h"
#include "ui/views/datalist/data_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QStyle>
#include <QTableView>

#include <cstdlib>

namespace {

class Screenshot : public ui_test::SimulatorFixture {
protected:
    static constexpr QSize kWindowSize{1280, 800};

    QString Folder() const
    {
        const char* chosen = std::getenv("KEELSIGHT_SCREENSHOTS_DIR");
        return chosen != nullptr && *chosen != '\0' ? QString::fromLocal8Bit(chosen) : folder.path();
    }
};

TEST_F(Screenshot, TheMainWindowConnectedToTheSimulator)
{
    QApplication::setStyle(QStringLiteral("Fusion"));
    ASSERT_TRUE(app->InitInstance());
    CMainFrame& main = *app->MainFrame();
    main.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    main.resize(kWindowSize);

    CNMEAConnFrame& frame = *app->m_connFrames.front();
    main.SelectPort(kSimulatorPort);
    main.OnPortSelChange(kSimulatorPort);
    auto* data = frame.FindView<CDataView>();
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(Pump([&] {
        return main.m_statusPanes->Text(ui::ID_PANE_TRANSFER_MODE) == "Transfer Receive All" &&
               data->Model().rowCount() >= 12;
    }));
    // A second or two of traffic, so the intervals and the meters have settled.
    const uint64_t settled = uiThread.Now() + 2500;
    Pump([&] { return uiThread.Now() >= settled; });
    data->List().selectRow(0);
    data->OnClick();
    Pump([&] { return uiThread.Now() >= settled + 200; });

    // The widgets lay themselves out again from Qt's own queue, which the virtual thread leaves alone.
    QApplication::processEvents();
    const QImage image = main.grab().toImage();
    ASSERT_EQ(image.size(), kWindowSize * image.devicePixelRatio());
    const QString path = QDir(Folder()).filePath(QStringLiteral("main-window.png"));
    QDir().mkpath(Folder());
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

}  // namespace
