#include "tests/ui/support/app_fixture.h"
#include "ui/common/app_icons.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

namespace {

using AppIcons = ui_test::AppFixture;

QImage Picture(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); }

TEST_F(AppIcons, TheMainWindowAndEachConnectionWindowShowTheirOwnIcon)
{
    MakeApp();
    ASSERT_TRUE(app->InitInstance());
    CNMEAConnFrame* second = app->OnFileNewConnection();
    ASSERT_NE(second, nullptr);
    const QIcon main = app->MainFrame()->windowIcon();
    ASSERT_FALSE(main.isNull());
    for (CNMEAConnFrame* frame : app->m_connFrames) {
        ASSERT_FALSE(frame->windowIcon().isNull());
        EXPECT_EQ(Picture(frame->windowIcon(), 32), Picture(ui::ConnectionIcon(), 32));
    }
    EXPECT_EQ(Picture(main, 32), Picture(ui::MainWindowIcon(), 32));
    EXPECT_NE(Picture(main, 32), Picture(ui::ConnectionIcon(), 32)) << "two drawings, not one";
    EXPECT_EQ(Picture(QApplication::windowIcon(), 32), Picture(main, 32)) << "the program's other windows carry it too";
    // The main window has no icon of its own: a second one would be turned into the window
    // system's form once more as the window is made, every picture up to 256 pixels.
    EXPECT_EQ(main.cacheKey(), QApplication::windowIcon().cacheKey());
}

TEST_F(AppIcons, EachIconComesDrawnAtEverySizeAWindowManagerAsksFor)
{
    for (const QIcon& icon : {ui::MainWindowIcon(), ui::ConnectionIcon()}) {
        for (int size : {16, 24, 32, 48, 64, 128, 256}) {
            SCOPED_TRACE(size);
            EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
            const QImage picture = Picture(icon, size);
            EXPECT_EQ(picture.size(), QSize(size, size));
            // Opaque in the middle, clear in the rounded corners.
            EXPECT_EQ(qAlpha(picture.pixel(size / 2, size / 2)), 255);
            EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        }
    }
}

// A connection window's title bar shows its icon at one size: the other pictures, up to 256 pixels,
// are not read at start.
TEST_F(AppIcons, AnIconReadsEachPictureOnlyWhenItsSizeIsFirstAskedFor)
{
    const int before = ui::IconPicturesRead();
    const QIcon icon = ui::ConnectionIcon();
    const QIcon main = ui::MainWindowIcon();
    EXPECT_EQ(ui::IconPicturesRead(), before) << "made, nothing read";
    EXPECT_EQ(Picture(icon, 16).size(), QSize(16, 16));
    EXPECT_EQ(ui::IconPicturesRead(), before + 1);
    Picture(icon, 16);
    EXPECT_EQ(ui::IconPicturesRead(), before + 1) << "read once";
    EXPECT_EQ(icon.pixmap(20, 20).size(), QSize(20, 20)) << "from the 24-pixel picture, scaled down";
    EXPECT_EQ(ui::IconPicturesRead(), before + 2);
}

}  // namespace
