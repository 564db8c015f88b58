/*
 * Checks the dialog that changes a data instance in a message. Each dialog is built from a message
 * made with Message and from the entry that FindDataInstancePGN returns for its PGN, and its
 * prompts go to a scripted prompter. The tests cover the texts and field list shown, the current
 * value read from the message's data bytes, which keys the new-value edit keeps, and how Modify
 * behaves. Modify accepts only a value the field can hold; otherwise it shows a message and the
 * dialog stays open. Each test that expects a message queues its Ok answer before clicking Modify.
 */
#include "tests/ui/support/scripted_prompts.h"
#include "ui/views/datalist/mod_data_inst_dlg.h"

#include "tests/ui/views/datalist/datalist_test_messages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

using ui::datalist::FindDataInstancePGN;

using datalist_test::Message;

// Compares as an exact list, so a test using it depends on both which labels exist and the order
// findChildren yields them in.
QStringList Labels(const QDialog& dialog)
{
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// Writes each item as "text=data", e.g. "2=2", so a field whose shown number and stored number
// differ would show up.
QStringList Items(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i) + "=" + box.itemData(i).toString();
    return items;
}

// The fixture's prompts object is handed to dialogs that need no separate record of messages per
// case.
class ModDataInstDlg : public ::testing::Test {
protected:
    ui_test::ScriptedPrompts prompts;
};

TEST_F(ModDataInstDlg, ShowsItsTextsTheMessagesPGNAndSourceAndItsFields)
{
    // Field 1 is selected first, so the current value is data byte 0, which is 3.
    const N2KMsg_s m = Message(127509, 30, {3, 4, 5, 0x01});
    CModDataInstDlg dialog(m, *FindDataInstancePGN(127509), prompts);
    EXPECT_EQ(dialog.windowTitle(), "Keelsight");
    EXPECT_EQ(Labels(dialog),
              (QStringList{"Modify Data Instance in", "PGN: 127509", "Add: 30", "Field No.", "Instance", "to"}));
    EXPECT_EQ(dialog.ModifyButton().text(), "Modify");
    EXPECT_TRUE(dialog.ModifyButton().isDefault());
    EXPECT_EQ(dialog.CancelButton().text(), "Cancel");
    EXPECT_EQ(Items(dialog.FieldList()), (QStringList{"1=1", "2=2", "3=3"}));
    EXPECT_EQ(dialog.FieldList().currentIndex(), 0);
    EXPECT_EQ(dialog.CurrentValueEdit().text(), "3");
    EXPECT_TRUE(dialog.CurrentValueEdit().isReadOnly());
    EXPECT_EQ(dialog.NewValueEdit().text(), "0");
    EXPECT_EQ(dialog.CurrentValueEdit().alignment(), Qt::AlignCenter);

    // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice
    // would, and the current value follows the selection.
    dialog.FieldList().setCurrentIndex(2);
    emit dialog.FieldList().activated(2);
    EXPECT_EQ(dialog.SelectedField(), 3);
    EXPECT_EQ(dialog.CurrentValueEdit().text(), "5") << "field 3 is data byte 2";
}

// The new value waits to be typed over; the field list, given the focus as a click gives it, shows
// that it has it.
TEST_F(ModDataInstDlg, OpensReadyForTheNewValueAndTheFieldListShowsTheFocusWhenItHasIt)
{
    CModDataInstDlg dialog(Message(127509, 30, {3, 4, 5, 0x01}), *FindDataInstancePGN(127509), prompts);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), &dialog.NewValueEdit());
    EXPECT_EQ(dialog.NewValueEdit().selectedText(), "0");

    // Focus is first moved off the list with a mouse reason, so the first grab shows the list
    // unfocused and the second differs only by the focus.
    dialog.NewValueEdit().setFocus(Qt::MouseFocusReason);
    const QImage withoutFocus = dialog.FieldList().grab().toImage();
    dialog.FieldList().setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(dialog.FieldList().hasFocus());
    EXPECT_TRUE(dialog.FieldList().grab().toImage() != withoutFocus) << "the field list looks the same with the focus";
}

TEST_F(ModDataInstDlg, OffersOnlyTheRowsFieldsWithTheFieldsOwnValue)
{
    struct Case {
        const char* name;
        N2KMsg_s message;
        QStringList items;
        const char* current;
    };
    // For fluid level, 0x31 gives current value 1, the low four bits, while the upper bits, 3, are
    // not offered as a field.
    const Case cases[] = {
        {"DC status: field 2 only, data byte 1", Message(127506, 30, {7, 2, 0}), {"2=2"}, "2"},
        {"fluid level: the instance bits, not the fluid type", Message(127505, 17, {0x31, 0x20, 0x4E}), {"1=1"}, "1"},
        {"charger: both fields", Message(127507, 40, {6, 9, 0}), {"1=1", "2=2"}, "6"},
    };
    for (const Case& c : cases) {
        CModDataInstDlg dialog(c.message, *FindDataInstancePGN(c.message.pgn), prompts);
        EXPECT_EQ(Items(dialog.FieldList()), c.items) << c.name;
        EXPECT_EQ(dialog.CurrentValueEdit().text(), c.current) << c.name;
    }
}

TEST_F(ModDataInstDlg, TheNewValueTakesDigitsOnlyAndKeepsTheNumberTyped)
{
    struct Case {
        const char* name;
        const char* typed;
        const char* shown;
    };
    // Range is not checked while typing, so 999 stays; only '-' and 'a' are dropped from "-4a2".
    const Case cases[] = {
        {"digits only", "-4a2", "42"},
        {"a number past the field stays as typed", "999", "999"},
    };
    for (const Case& c : cases) {
        CModDataInstDlg dialog(Message(127508, 17, {1, 0, 0}), *FindDataInstancePGN(127508), prompts);
        dialog.NewValueEdit().clear();
        QTest::keyClicks(&dialog.NewValueEdit(), c.typed);
        EXPECT_EQ(dialog.NewValueEdit().text(), c.shown) << c.name;
    }
}

TEST_F(ModDataInstDlg, ModifyWithAValueTheFieldCannotHoldSaysItsRangeAndStaysOpen)
{
    struct Case {
        const char* name;
        N2KMsg_s message;
        const char* typed;
        const char* said;
    };
    const Case cases[] = {
        {"a byte field holds 255 at most", Message(127508, 17, {1, 0, 0}), "999", "Enter an integer between 0 and 255."},
        {"the fluid instance holds 15 at most", Message(127505, 17, {0x31, 0, 0}), "16",
         "Enter an integer between 0 and 15."},
        {"a number too long for any integer", Message(127508, 17, {1}), "99999999999",
         "Enter an integer between 0 and 255."},
    };
    // Each case gets its own ScriptedPrompts so MessageTexts holds only that case's message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_test::ScriptedPrompts said;
        CModDataInstDlg dialog(c.message, *FindDataInstancePGN(c.message.pgn), said);
        dialog.NewValueEdit().clear();
        QTest::keyClicks(&dialog.NewValueEdit(), c.typed);
        said.AnswerMessage(ui::PromptAnswer::Ok);
        dialog.ModifyButton().click();
        // Even a number too long to parse as an integer gets the range message rather than "Enter
        // an integer.".
        EXPECT_EQ(said.MessageTexts(), QStringList{c.said});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        // Because the rejected text is selected, typing "7" next replaces it and yields 7 rather
        // than, e.g., "9997".
        EXPECT_EQ(dialog.NewValueEdit().selectedText(), c.typed) << "ready to be typed over";

        QTest::keyClicks(&dialog.NewValueEdit(), "7");
        dialog.ModifyButton().click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.NewValue(), 7);
    }
}

TEST_F(ModDataInstDlg, ModifyWithoutAnIntegerSaysSoAndStaysOpen)
{
    // An empty new value counts as no integer, giving the plain message without a range.
    CModDataInstDlg dialog(Message(127488, 35, {0, 0, 0}), *FindDataInstancePGN(127488), prompts);
    dialog.NewValueEdit().clear();
    prompts.AnswerMessage(ui::PromptAnswer::Ok);
    dialog.ModifyButton().click();
    ASSERT_EQ(prompts.MessageTexts(), QStringList{"Enter an integer."});
    EXPECT_EQ(prompts.AllShown()[0].caption, "Keelsight");
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    QTest::keyClicks(&dialog.NewValueEdit(), "1");
    dialog.ModifyButton().click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedField(), 1);
    EXPECT_EQ(dialog.CurrentValue(), 0);
    EXPECT_EQ(dialog.NewValue(), 1);
    // The accepted Modify raises no further message, so only the first one is recorded.
    EXPECT_EQ(prompts.MessageTexts().size(), 1);
}

}  // namespace
