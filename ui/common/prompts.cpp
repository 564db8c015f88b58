/*
 * Maps the program's prompt types onto QMessageBox and QFileDialog and runs each prompt modally
 * over an owner window. Message turns the buttons and icon into the box's own, takes the escape
 * button from EscapeAnswer, and maps the clicked standard button back to an answer. Each chooser
 * turns an empty returned path into nothing. AskLastWish runs CLastWishDlg. The owner is looked up
 * at each call, so once the given owner is destroyed the active window takes its place.
 */
#include "ui/common/prompts.h"

#include "ui/common/last_wish_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {

namespace {

QMessageBox::StandardButtons StandardButtons(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return QMessageBox::Ok;
    case PromptButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case PromptButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case PromptButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case PromptButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // This is reached only by a value outside the enumeration, since the switch covers every
    // listed one.
    return QMessageBox::Ok;
}

QMessageBox::StandardButton StandardButton(PromptAnswer answer)
{
    switch (answer) {
    case PromptAnswer::Ok:
        return QMessageBox::Ok;
    case PromptAnswer::Cancel:
        return QMessageBox::Cancel;
    case PromptAnswer::Yes:
        return QMessageBox::Yes;
    case PromptAnswer::No:
        return QMessageBox::No;
    case PromptAnswer::Retry:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon BoxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::None:
        return QMessageBox::NoIcon;
    case PromptIcon::Information:
        return QMessageBox::Information;
    case PromptIcon::Warning:
        return QMessageBox::Warning;
    case PromptIcon::Error:
        return QMessageBox::Critical;
    case PromptIcon::Question:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

PromptAnswer Answer(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Yes:
        return PromptAnswer::Yes;
    case QMessageBox::No:
        return PromptAnswer::No;
    case QMessageBox::Cancel:
        return PromptAnswer::Cancel;
    case QMessageBox::Retry:
        return PromptAnswer::Retry;
    default:
        // Any other standard button, NoButton included, reads as OK.
        return PromptAnswer::Ok;
    }
}

std::optional<QString> Chosen(const QString& path)
{
    // The Qt choosers return an empty string when cancelled, so an empty path means no choice was
    // made.
    return path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

}  // namespace

PromptAnswer EscapeAnswer(PromptButtons buttons)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return PromptAnswer::Ok;
    case PromptButtons::YesNo:
        return PromptAnswer::No;
    case PromptButtons::OkCancel:
    case PromptButtons::YesNoCancel:
    case PromptButtons::RetryCancel:
        return PromptAnswer::Cancel;
    }
    return PromptAnswer::Ok;
}

QWidget* QtPrompts::Owner() const
{
    // QPointer becomes null when its window is destroyed, so a destroyed owner is never used as
    // the parent.
    return m_owner ? m_owner.data() : QApplication::activeWindow();
}

PromptAnswer QtPrompts::Message(const QString& text, const QString& caption, PromptButtons buttons, PromptIcon icon)
{
    QMessageBox box(BoxIcon(icon), caption, text, StandardButtons(buttons), Owner());
    // Escape then presses the button EscapeAnswer names; for YesNo that is "No".
    box.setEscapeButton(StandardButton(EscapeAnswer(buttons)));
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // When no button was clicked, the escape answer is returned, as Prompts promises.
    return clicked ? Answer(box.standardButton(clicked)) : EscapeAnswer(buttons);
}

std::optional<QString> QtPrompts::ChooseFolder(const QString& startFolder)
{
    // ShowDirsOnly makes the chooser list folders only.
    return Chosen(QFileDialog::getExistingDirectory(Owner(), QString(), startFolder, QFileDialog::ShowDirsOnly));
}

std::optional<QString> QtPrompts::ChooseFileToOpen(const QString& startFolder, const QString& filter)
{
    return Chosen(QFileDialog::getOpenFileName(Owner(), QString(), startFolder, filter));
}

std::optional<QString> QtPrompts::ChooseFileToSave(const QString& suggestedPath, const QString& filter)
{
    return Chosen(QFileDialog::getSaveFileName(Owner(), QString(), suggestedPath, filter));
}

LastWishAnswer QtPrompts::AskLastWish()
{
    CLastWishDlg question(Owner());
    question.exec();
    // The answer is read after exec returns, while the dialog is still alive on the stack.
    return question.Answer();
}

}  // namespace ui
