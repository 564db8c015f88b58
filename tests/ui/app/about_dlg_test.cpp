#include "ui/app/about_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

namespace {

TEST(AboutDlg, ShowsTheFileVersionAndAClickOnThePictureClosesIt)
{
    CAboutDlg about(QStringLiteral("0.1.0.7"));
    EXPECT_EQ(about.VersionText(), "[version]");
    about.show();
    EXPECT_EQ(about.VersionText(), "Version 0.1.0.7");
    QLabel* picture = nullptr;
    for (QLabel* label : about.findChildren<QLabel*>())
        if (!label->pixmap().isNull())
            picture = label;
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

}  // namespace
