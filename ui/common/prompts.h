// The program's modal questions and choosers: message boxes and the folder and file choosers.
// Windows never call QMessageBox or QFileDialog themselves; they ask the Prompts they were handed:
// QtPrompts in the program, a scripted one in tests, which answers what the test queued and records
// every text shown. The port-busy box is a Message with the OK button.
#pragma once

#include "ui/common/last_wish_answer.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace ui {

enum class PromptButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class PromptIcon { None, Information, Warning, Error, Question };
enum class PromptAnswer { Ok, Cancel, Yes, No, Retry };

// What Escape and the caption's close button answer: Cancel when the box has that button, else No,
// else OK.
PromptAnswer EscapeAnswer(PromptButtons buttons);

class Prompts {
public:
    Prompts() = default;
    Prompts(const Prompts&) = delete;
    Prompts& operator=(const Prompts&) = delete;
    virtual ~Prompts() = default;

    // Modal until answered; Escape and the caption's close button give EscapeAnswer(buttons).
    virtual PromptAnswer Message(const QString& text, const QString& caption,
                                 PromptButtons buttons = PromptButtons::Ok,
                                 PromptIcon icon = PromptIcon::Warning) = 0;

    // Each gives nothing when the user cancels.
    virtual std::optional<QString> ChooseFolder(const QString& startFolder) = 0;
    // `filter` as QFileDialog takes it ("Text files (*.txt)"); empty for every file.
    virtual std::optional<QString> ChooseFileToOpen(const QString& startFolder, const QString& filter) = 0;
    // Asks before overwriting a file that exists.
    virtual std::optional<QString> ChooseFileToSave(const QString& suggestedPath, const QString& filter) = 0;

    // The exit question "Remember settings for next time?" (CLastWishDlg), modal until answered.
    virtual LastWishAnswer AskLastWish() = 0;
};

// The real boxes and choosers, owned by (centred on) the given window, or the active window when
// none is given.
class QtPrompts final : public Prompts {
public:
    explicit QtPrompts(QWidget* owner = nullptr) : m_owner(owner) {}

    void SetOwner(QWidget* owner) { m_owner = owner; }

    PromptAnswer Message(const QString& text, const QString& caption, PromptButtons buttons,
                         PromptIcon icon) override;
    std::optional<QString> ChooseFolder(const QString& startFolder) override;
    std::optional<QString> ChooseFileToOpen(const QString& startFolder, const QString& filter) override;
    std::optional<QString> ChooseFileToSave(const QString& suggestedPath, const QString& filter) override;
    LastWishAnswer AskLastWish() override;

private:
    QWidget* Owner() const;

    QPointer<QWidget> m_owner;
};

}  // namespace ui
