// The exit question's window: its texts, and what its buttons, its box, Escape and the caption's
// close button answer.
#include "ui/common/caption.h"
#include "ui/common/last_wish_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

using ui::LastWishAnswer;

// Builds the expected answer field by field for comparison with the dialog's Answer().
LastWishAnswer Answer(bool autoRemember, bool remember, bool closedWithoutChoice)
{
    LastWishAnswer answer;
    answer.autoRemember = autoRemember;
    answer.remember = remember;
    answer.closedWithoutChoice = closedWithoutChoice;
    return answer;
}

TEST(LastWishDlg, ShowsTheQuestionWithYesAsTheDefault)
{
    CLastWishDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), ui::ProgramCaption());
    EXPECT_EQ(dialog.Question().text(), "Remember settings for next time?");
    EXPECT_EQ(dialog.YesButton().text(), "YES");
    EXPECT_TRUE(dialog.YesButton().isDefault());
    EXPECT_EQ(dialog.NoButton().text(), "NO");
    EXPECT_EQ(dialog.AutoRememberBox().text(), "Automatically remember settings");
    EXPECT_FALSE(dialog.AutoRememberBox().isChecked());
    EXPECT_TRUE(dialog.NoButton().isEnabled());
}

// Closing by the caption button counts as remembering without a choice; with the box ticked,
// Escape also gives remember and closedWithoutChoice instead of a plain no.
TEST(LastWishDlg, EachWayOutGivesItsAnswer)
{
    const struct {
        const char* name;
        std::function<void(CLastWishDlg&)> act;
        LastWishAnswer answer;
    } cases[] = {
        {"YES", [](CLastWishDlg& d) { QTest::mouseClick(&d.YesButton(), Qt::LeftButton); }, Answer(false, true, false)},
        {"Enter", [](CLastWishDlg& d) { QTest::keyClick(&d, Qt::Key_Return); }, Answer(false, true, false)},
        {"NO", [](CLastWishDlg& d) { QTest::mouseClick(&d.NoButton(), Qt::LeftButton); }, Answer(false, false, false)},
        {"Escape", [](CLastWishDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, Answer(false, false, false)},
        {"close button", [](CLastWishDlg& d) { d.close(); }, Answer(false, true, true)},
        {"ticked, YES",
         [](CLastWishDlg& d) {
             QTest::mouseClick(&d.AutoRememberBox(), Qt::LeftButton);
             QTest::mouseClick(&d.YesButton(), Qt::LeftButton);
         },
         Answer(true, true, false)},
        {"ticked, Escape",
         [](CLastWishDlg& d) {
             QTest::mouseClick(&d.AutoRememberBox(), Qt::LeftButton);
             QTest::keyClick(&d, Qt::Key_Escape);
         },
         Answer(true, true, true)},
        {"ticked, close button",
         [](CLastWishDlg& d) {
             QTest::mouseClick(&d.AutoRememberBox(), Qt::LeftButton);
             d.close();
         },
         Answer(true, true, true)},
    };
    // A fresh, shown dialog for each case, so no tick or answer carries over between cases.
    for (const auto& c : cases) {
        CLastWishDlg dialog;
        dialog.show();
        c.act(dialog);
        EXPECT_FALSE(dialog.isVisible()) << c.name;
        EXPECT_EQ(dialog.Answer(), c.answer) << c.name;
    }
}

TEST(LastWishDlg, TickingTheBoxDisablesNoAndClearingItEnablesItAgain)
{
    CLastWishDlg dialog;
    dialog.show();
    QTest::mouseClick(&dialog.AutoRememberBox(), Qt::LeftButton);
    EXPECT_FALSE(dialog.NoButton().isEnabled());
    // Calling OnNo directly while the box is ticked leaves the dialog open, just as the disabled
    // button would.
    dialog.OnNo();
    EXPECT_TRUE(dialog.isVisible());
    QTest::mouseClick(&dialog.AutoRememberBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog.NoButton().isEnabled());
    QTest::mouseClick(&dialog.NoButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Answer(), Answer(false, false, false));
}

}  // namespace
