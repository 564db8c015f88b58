#include "resources/icons/icon_pixels.h"
#include "tests/ui/support/app_fixture.h"
#include "tests/ui/support/scaled_render.h"
#include "ui/common/app_icons.h"
#include "ui/frame/conn_frame.h"
#include "ui/frame/main_frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace {

using AppIcons = ui_test::AppFixture;

QImage Picture(const QIcon& icon, int size) { return icon.pixmap(size, size).toImage(); }

constexpr int kDrawnSizes[] = {16, 24, 32, 48, 64, 128, 256};

// A picture as its PNG in the source tree gives it, decoded by Qt.
QImage Png(const char* name, int size)
{
    return QImage(QStringLiteral(KEELSIGHT_ICONS_DIR "/%1_%2.png").arg(QLatin1String(name)).arg(size));
}

// An icon holding every PNG of `name`, decoded: what the icons gave when they read their PNGs.
QIcon IconOfThePngs(const char* name)
{
    QIcon icon;
    for (int size : kDrawnSizes)
        icon.addPixmap(QPixmap::fromImage(Png(name, size)));
    return icon;
}

// The same pixels, or where they first differ. Both pictures hold 32-bit pixels, compared as stored.
testing::AssertionResult SamePixels(const QImage& shown, const QImage& expected)
{
    if (shown.size() != expected.size() || shown.format() != expected.format() || shown.depth() != 32)
        return testing::AssertionFailure() << "a " << shown.width() << " x " << shown.height() << " picture of format "
                                           << shown.format() << " against " << expected.width() << " x "
                                           << expected.height() << " of format " << expected.format();
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if (a[x] != b[x])
                return testing::AssertionFailure()
                       << "first difference at (" << x << ", " << y << "): " << QString::number(a[x], 16).toStdString()
                       << " against " << QString::number(b[x], 16).toStdString();
    }
    return testing::AssertionSuccess();
}

struct NamedIcon {
    const char* name;
    QIcon (*make)();
};
const NamedIcon kIcons[] = {{"keelsight", ui::MainWindowIcon}, {"connection", ui::ConnectionIcon}};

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

// The window system is given the very pictures the PNGs hold: at each size an icon lists (every one
// of them goes into an X11 window's icon property) and at any size between or beyond them, each
// icon gives what an icon holding the decoded PNGs gives, pixel for pixel. So does a window's
// title bar on a screen of any device pixel ratio: a 16-point icon on a screen of 2 is the 32-pixel
// picture, not a larger one thinned out.
TEST_F(AppIcons, EachIconGivesThePicturesOfItsPngsAtEverySizeAndDevicePixelRatio)
{
    for (const NamedIcon& named : kIcons) {
        SCOPED_TRACE(named.name);
        const QIcon icon = named.make();
        const QIcon pngs = IconOfThePngs(named.name);
        for (int size : kDrawnSizes)
            ASSERT_EQ(Png(named.name, size).size(), QSize(size, size)) << "every PNG read";
        EXPECT_EQ(icon.availableSizes(), pngs.availableSizes());
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            for (int size : {16, 24, 32, 48, 64, 128, 256, 8, 20, 40, 100, 200, 300}) {
                SCOPED_TRACE(testing::Message() << size << " at the ratio " << ratio);
                const QPixmap shown = icon.pixmap(QSize(size, size), ratio);
                const QPixmap expected = pngs.pixmap(QSize(size, size), ratio);
                EXPECT_EQ(shown.devicePixelRatio(), expected.devicePixelRatio());
                EXPECT_TRUE(SamePixels(shown.toImage(), expected.toImage()));
            }
        }
        EXPECT_TRUE(SamePixels(icon.pixmap(QSize(16, 16), 2.0).toImage(),
                               Png(named.name, 32).convertToFormat(QImage::Format_ARGB32_Premultiplied)));
    }
}

// Asked through QIcon for a size at a device pixel ratio, each icon gives that size in the screen's
// pixels, carrying that ratio: whichever size Qt hands an icon's engine, the size in the screen's
// pixels (up to Qt 6.7) or the size asked (from Qt 6.8), so that toolbar buttons and title bars
// are drawn at their size on any Qt 6.
TEST_F(AppIcons, EachIconGivesTheScreensPixelsOfTheSizeAskedAtEachDevicePixelRatio)
{
    struct Case {
        const char* name;
        QIcon (*make)();
        QSize size;
        qreal ratio;
        QSize pixels;
    };
    const Case cases[] = {
        {"main window", ui::MainWindowIcon, {16, 16}, 1.0, {16, 16}},
        {"main window", ui::MainWindowIcon, {16, 16}, 1.5, {24, 24}},
        {"main window", ui::MainWindowIcon, {16, 16}, 2.0, {32, 32}},
        {"main window", ui::MainWindowIcon, {32, 32}, 1.5, {48, 48}},
        {"connection", ui::ConnectionIcon, {16, 16}, 1.0, {16, 16}},
        {"connection", ui::ConnectionIcon, {16, 16}, 1.5, {24, 24}},
        {"connection", ui::ConnectionIcon, {16, 16}, 2.0, {32, 32}},
        {"connection", ui::ConnectionIcon, {64, 64}, 2.0, {128, 128}},
        {"About", ui::AboutToolIcon, {16, 15}, 1.0, {16, 15}},
        {"About", ui::AboutToolIcon, {16, 15}, 1.5, {24, 23}},
        {"About", ui::AboutToolIcon, {16, 15}, 2.0, {32, 30}},
        {"Refresh", ui::RefreshToolIcon, {16, 15}, 1.0, {16, 15}},
        {"Refresh", ui::RefreshToolIcon, {16, 15}, 1.5, {24, 23}},
        {"Refresh", ui::RefreshToolIcon, {16, 15}, 2.0, {32, 30}},
        {"Log", ui::LogToolIcon, {16, 15}, 1.0, {16, 15}},
        {"Log", ui::LogToolIcon, {16, 15}, 1.5, {24, 23}},
        {"Log", ui::LogToolIcon, {16, 15}, 2.0, {32, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.size.width() << " x " << c.size.height()
                                        << " at the ratio " << c.ratio);
        const QPixmap picture = c.make().pixmap(c.size, c.ratio);
        EXPECT_EQ(picture.size(), c.pixels);
        EXPECT_EQ(picture.devicePixelRatio(), c.ratio);
    }
}

// The ready pixels are the PNGs as Qt decodes them, down to the colour under a clear pixel.
TEST_F(AppIcons, TheReadyPixelsAreTheDecodedPngs)
{
    for (const NamedIcon& named : kIcons) {
        SCOPED_TRACE(named.name);
        const auto pictures = icon_pixels::PicturesOf(named.name);
        ASSERT_EQ(pictures.size(), std::size(kDrawnSizes));
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const int size = kDrawnSizes[i];
            SCOPED_TRACE(size);
            ASSERT_EQ(pictures[i].size, size);
            const QImage ready(reinterpret_cast<const uchar*>(pictures[i].argb), size, size, size * 4,
                               QImage::Format_ARGB32);
            EXPECT_TRUE(SamePixels(ready, Png(named.name, size).convertToFormat(QImage::Format_ARGB32)));
        }
    }
    EXPECT_TRUE(icon_pixels::PicturesOf("none").empty());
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

// The toolbar's pictures are drawn for the device pixel ratio they are shown at, enabled or not: on a
// screen of 1.5 or 2 each has the pixels of that screen, not the picture of the ratio 1 smoothed up,
// and it is the same drawing in the same place.
TEST_F(AppIcons, EachToolbarPictureIsDrawnForTheDevicePixelRatioItIsShownAt)
{
    const QSize tool(16, 15);
    for (QIcon (*make)() : {ui::AboutToolIcon, ui::RefreshToolIcon, ui::LogToolIcon}) {
        const QIcon icon = make();
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QImage atOne = icon.pixmap(tool, 1.0, mode).toImage();
            ASSERT_EQ(atOne.size(), tool);
            for (const qreal ratio : {1.5, 2.0}) {
                SCOPED_TRACE(testing::Message() << "mode " << mode << " at the ratio " << ratio);
                const QPixmap shown = icon.pixmap(tool, ratio, mode);
                EXPECT_EQ(shown.devicePixelRatio(), ratio);
                EXPECT_EQ(shown.size(), QSize(qRound(16 * ratio), qRound(15 * ratio)));
                const QImage picture = shown.toImage();
                EXPECT_LT(ui_test::DifferenceFromRatioOne(picture, atOne), 20.0);
                if (ratio == 2.0) {
                    EXPECT_GE(ui_test::SquaresWithDetail(picture, 2), 20);
                    EXPECT_NE(picture, atOne.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                           .convertToFormat(picture.format()));
                    // Painted straight into a picture of that ratio, it is the same.
                    QImage painted(picture.size(), picture.format());
                    painted.setDevicePixelRatio(ratio);
                    painted.fill(Qt::transparent);
                    QPainter painter(&painted);
                    icon.paint(&painter, QRect(QPoint(), tool), Qt::AlignCenter, mode);
                    painter.end();
                    EXPECT_EQ(painted, picture);
                }
            }
        }
    }
}

}  // namespace
