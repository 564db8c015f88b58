#include "ui/app/about_dlg.h"

#include "tests/ui/support/scaled_render.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

TEST(AboutDlg, ShowsTheFileVersionAndAClickOnThePictureClosesIt)
{
    CAboutDlg about(QStringLiteral("0.1.0.7"));
    EXPECT_EQ(about.VersionText(), "[version]");
    about.show();
    EXPECT_EQ(about.VersionText(), "Version 0.1.0.7");
    QWidget* picture = about.findChild<QWidget*>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton, Qt::NoModifier, QPoint(300, 250));
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutDlg, EnterAcceptsAndEscapeCancels)
{
    for (const auto& [key, result] : {std::pair{Qt::Key_Return, QDialog::Accepted}, std::pair{Qt::Key_Enter, QDialog::Accepted},
                                      std::pair{Qt::Key_Escape, QDialog::Rejected}}) {
        CAboutDlg about(QStringLiteral("0.1.0"));
        about.show();
        QTest::keyClick(&about, key);
        EXPECT_EQ(about.result(), result) << key;
        EXPECT_FALSE(about.isVisible());
    }
}

// On a screen of twice the density the picture has the screen's pixels: the program's name and the
// sky have detail inside the squares that stand for one pixel of the ratio 1, and it is the same
// picture.
TEST(AboutDlg, ThePictureIsDrawnForTheDevicePixelRatioOfItsScreen)
{
    CAboutDlg about(QStringLiteral("0.1.0"));
    const QImage atOne = ui_test::RenderAt(about, 1);
    const QImage atTwo = ui_test::RenderAt(about, 2);
    ASSERT_EQ(atTwo.size(), QSize(800, 600));
    // The name's band, (0, 120) and 60 high, well below the version's line.
    const QRect name(0, 240, 800, 120);
    EXPECT_GE(ui_test::SquaresWithDetail(atTwo, 2, name), 200) << "the picture of the ratio 1, blown up";
    EXPECT_LT(ui_test::DifferenceFromRatioOne(atTwo, atOne), 10.0);
}

}  // namespace
