/*
 * Tests ui::QtPrompts, which shows real Qt message boxes and file dialogs, and
 * ui_test::ScriptedPrompts, which answers the same calls from answers a test has queued
 * beforehand. Message and the choosers block in a modal dialog, so each real-prompt test installs
 * a WhenModalShows handler before the call. The handler inspects the dialog and closes it, and how
 * it closes decides what the call returns. The scripted tests check that answers are taken in
 * order and by kind, that every prompt is recorded, and that an unexpected prompt or an unused
 * answer raises a nonfatal gtest failure.
 */
#include "ui/common/prompts.h"

#include "tests/ui/support/modal.h"
#include "tests/ui/support/scripted_prompts.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

using ui::PromptAnswer;
using ui::PromptButtons;
using ui::PromptIcon;

TEST(RealPrompts, MessageBoxShowsItsTextCaptionIconAndButtonsAndAnswersTheButtonPressed)
{
    // The box is given an owner widget so the test can check that the box is parented to it.
    QWidget owner;
    ui::QtPrompts prompts(&owner);
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    const QWidget* parent = nullptr;
    // The handler copies what the box shows before clicking, because the box no longer exists once
    // Message returns.
    ui_test::WhenModalShows answer([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        buttons = box->standardButtons();
        parent = box->parentWidget();
        // Clicking No, which is neither the first nor the last button, shows that Message maps the
        // pressed button back to PromptAnswer::No.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(prompts.Message(QStringLiteral("COM port 3 already open. Please select a different port."),
                              QStringLiteral("keelsight"), PromptButtons::YesNoCancel, PromptIcon::Question),
              PromptAnswer::No);
    EXPECT_EQ(text, QStringLiteral("COM port 3 already open. Please select a different port."));
    EXPECT_EQ(caption, QStringLiteral("keelsight"));
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(parent, &owner);
}

TEST(RealPrompts, EscapeAnswersCancelElseNoElseOk)
{
    // EscapeAnswer gives Cancel when the buttons include it, else No, else Ok. Each case also
    // presses Escape on a real box to show the box answers the same way.
    const struct {
        PromptButtons buttons;
        PromptAnswer answer;
    } cases[] = {
        {PromptButtons::Ok, PromptAnswer::Ok},
        {PromptButtons::OkCancel, PromptAnswer::Cancel},
        {PromptButtons::YesNo, PromptAnswer::No},
        {PromptButtons::YesNoCancel, PromptAnswer::Cancel},
        {PromptButtons::RetryCancel, PromptAnswer::Cancel},
    };
    ui::QtPrompts prompts;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        EXPECT_EQ(ui::EscapeAnswer(c.buttons), c.answer);
        // The handler is declared inside the loop body, so each case gets a fresh one for its own
        // box.
        ui_test::WhenModalShows escape([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        EXPECT_EQ(prompts.Message(QStringLiteral("Question"), QStringLiteral("Keelsight"), c.buttons,
                                  PromptIcon::Warning),
                  c.answer);
    }
}

TEST(RealPrompts, FolderChooserGivesTheFolderChosenOrNothing)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The subfolder is created so that the Directory-mode dialog has an existing folder to select.
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("logs")));
    const QString logs = QDir(root.path()).filePath(QStringLiteral("logs"));
    ui::QtPrompts prompts;
    {
        ui_test::WhenModalShows choose([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
            // The dialog must open at the folder passed to ChooseFolder.
            EXPECT_EQ(QDir(dialog->directory()), QDir(root.path()));
            dialog->selectFile(logs);
            static_cast<QDialog*>(dialog)->accept();
        });
        const auto chosen = prompts.ChooseFolder(root.path());
        ASSERT_TRUE(chosen);
        EXPECT_EQ(QDir(*chosen), QDir(logs));
    }
    // Rejecting the dialog makes ChooseFolder return nullopt, not an empty path.
    ui_test::WhenModalShows cancel([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(prompts.ChooseFolder(root.path()), std::nullopt);
}

TEST(RealPrompts, OpenChooserGivesAnExistingFile)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString path = QDir(root.path()).filePath(QStringLiteral("trip.txt"));
    QFile file(path);
    // An empty file is written so that the ExistingFile dialog has a real file to accept.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ui::QtPrompts prompts;
    ui_test::WhenModalShows choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        // The filter passed to ChooseFileToOpen becomes the dialog's only name filter.
        EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Text files (*.txt)")});
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(prompts.ChooseFileToOpen(root.path(), QStringLiteral("Text files (*.txt)")), path);
}

TEST(RealPrompts, SaveChooserStartsAtTheSuggestedNameAndGivesTheNameChosen)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString suggested = QDir(root.path()).filePath(QStringLiteral("NMEA Connection"));
    const QString chosen = QDir(root.path()).filePath(QStringLiteral("harbour.txt"));
    ui::QtPrompts prompts;
    QStringList selected;
    ui_test::WhenModalShows choose([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        // This is read before selectFile, so it shows that the suggested path was preselected even
        // though no file of that name exists.
        selected = dialog->selectedFiles();
        dialog->selectFile(chosen);
        static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_EQ(prompts.ChooseFileToSave(suggested, QString()), chosen);
    EXPECT_EQ(selected, QStringList{suggested});
}

// Each Answer call queues one answer, and each prompt takes the first queued answer of its own
// kind. The folder answer was queued after the Ok answer, yet ChooseFolder takes it before the
// second Message.
TEST(ScriptedPromptsTest, AnswersInOrderAndRecordsEveryText)
{
    ui_test::ScriptedPrompts prompts;
    prompts.AnswerMessage(PromptAnswer::Yes);
    prompts.AnswerMessage(PromptAnswer::Ok);
    prompts.AnswerFolder(QStringLiteral("/logs"));
    prompts.AnswerFileToSave(std::nullopt);

    EXPECT_EQ(prompts.Message(QStringLiteral("Remember?"), QStringLiteral("Keelsight"), PromptButtons::YesNo,
                              PromptIcon::Question),
              PromptAnswer::Yes);
    EXPECT_EQ(prompts.ChooseFolder(QStringLiteral("/home")), QStringLiteral("/logs"));
    EXPECT_EQ(prompts.Message(QStringLiteral("Done."), QStringLiteral("keelsight"), PromptButtons::Ok,
                              PromptIcon::Warning),
              PromptAnswer::Ok);
    // A queued nullopt answers the save chooser as if it were cancelled.
    EXPECT_EQ(prompts.ChooseFileToSave(QStringLiteral("/home/x.txt"), QStringLiteral("*.txt")), std::nullopt);

    // MessageTexts holds only message-box texts. AllShown holds every prompt in call order, and a
    // folder chooser's starting folder is recorded as its text.
    EXPECT_EQ(prompts.MessageTexts(), (QStringList{QStringLiteral("Remember?"), QStringLiteral("Done.")}));
    ASSERT_EQ(prompts.AllShown().size(), 4u);
    EXPECT_EQ(prompts.AllShown()[1].kind, ui_test::ScriptedPrompts::Kind::Folder);
    EXPECT_EQ(prompts.AllShown()[1].text, QStringLiteral("/home"));
    EXPECT_EQ(prompts.AllShown()[2].caption, QStringLiteral("keelsight"));
    EXPECT_EQ(prompts.AllShown()[3].filter, QStringLiteral("*.txt"));
}

TEST(ScriptedPromptsTest, APromptTheTestDidNotExpectFailsIt)
{
    ui_test::ScriptedPrompts prompts;
    PromptAnswer answer = PromptAnswer::Yes;
    // With no answer queued, the message box records a failure and returns No.
    EXPECT_NONFATAL_FAILURE(answer = prompts.Message(QStringLiteral("Surprise"), QStringLiteral("Keelsight"),
                                                     PromptButtons::YesNo, PromptIcon::Question),
                            "unexpected message box \"Surprise\"");
    EXPECT_EQ(answer, PromptAnswer::No);
    EXPECT_NONFATAL_FAILURE(prompts.ChooseFileToOpen(QStringLiteral("/tmp"), QString()),
                            "unexpected file chooser (open)");

    // An answer of the wrong kind is not taken by another kind of prompt.
    prompts.AnswerFolder(QStringLiteral("/tmp"));
    // The folder answer stays queued through the failed save chooser and is then taken by
    // ChooseFolder.
    EXPECT_NONFATAL_FAILURE(prompts.ChooseFileToSave(QStringLiteral("/tmp/a"), QString()),
                            "unexpected file chooser (save)");
    EXPECT_EQ(prompts.ChooseFolder(QString()), QStringLiteral("/tmp"));

    prompts.AnswerMessage(PromptAnswer::Retry);
    // Retry is not one of OkCancel's buttons, so the queued answer is refused with a failure.
    EXPECT_NONFATAL_FAILURE(prompts.Message(QStringLiteral("Sure?"), QString(), PromptButtons::OkCancel,
                                            PromptIcon::Question),
                            "has no button");
}

TEST(ScriptedPromptsTest, AnAnswerNeverAskedForFailsTheTest)
{
    // The failure is reported when ScriptedPrompts is destroyed with an unused answer, so the
    // object must live inside the block that the macro watches.
    EXPECT_NONFATAL_FAILURE(
        {
            ui_test::ScriptedPrompts prompts;
            prompts.AnswerMessage(PromptAnswer::Ok);
        },
        "answers queued for prompts that were never shown");
}

}  // namespace
