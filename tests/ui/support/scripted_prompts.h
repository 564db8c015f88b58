// Prompts for tests: each box or chooser takes the next answer the test queued for its kind and
// is recorded with its texts. A prompt with no answer queued fails the test (and gets the answer
// Escape would give, or nothing for a chooser), so does an answer the box has no button for, and
// so does an answer still queued when the prompts are destroyed.
#pragma once

#include "ui/common/prompts.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace ui_test {

class ScriptedPrompts final : public ui::Prompts {
public:
    enum class Kind { Message, Folder, FileToOpen, FileToSave, LastWish };

    struct Shown {
        Kind kind;
        QString text;  // the message, or the chooser's start folder or suggested path
        QString caption;
        ui::PromptButtons buttons = ui::PromptButtons::Ok;
        ui::PromptIcon icon = ui::PromptIcon::None;
        QString filter;
    };

    ~ScriptedPrompts() override;

    void AnswerMessage(ui::PromptAnswer answer) { m_messages.push_back(answer); }
    void AnswerFolder(std::optional<QString> folder) { m_folders.push_back(std::move(folder)); }
    void AnswerFileToOpen(std::optional<QString> path) { m_opens.push_back(std::move(path)); }
    void AnswerFileToSave(std::optional<QString> path) { m_saves.push_back(std::move(path)); }
    void AnswerLastWish(const ui::LastWishAnswer& answer) { m_lastWishes.push_back(answer); }
    // From now on the action runs inside every message box, with its text, as the box's own event
    // loop runs timers and posted work while it shows; an empty action ends that.
    void WhileMessagesShow(std::function<void(const QString& text)> action) { m_whileShown = std::move(action); }

    const std::vector<Shown>& AllShown() const { return m_shown; }
    std::size_t PendingAnswers() const
    {
        return m_messages.size() + m_folders.size() + m_opens.size() + m_saves.size() + m_lastWishes.size();
    }
    // The texts of the message boxes shown, in order.
    QStringList MessageTexts() const;

    ui::PromptAnswer Message(const QString& text, const QString& caption, ui::PromptButtons buttons,
                             ui::PromptIcon icon) override;
    std::optional<QString> ChooseFolder(const QString& startFolder) override;
    std::optional<QString> ChooseFileToOpen(const QString& startFolder, const QString& filter) override;
    std::optional<QString> ChooseFileToSave(const QString& suggestedPath, const QString& filter) override;
    // Unqueued, it fails the test and ends as the caption's close button would.
    ui::LastWishAnswer AskLastWish() override;

private:
    std::optional<QString> Choose(Kind kind, std::deque<std::optional<QString>>& answers, const QString& start,
                                  const QString& filter);

    std::deque<ui::PromptAnswer> m_messages;
    std::deque<std::optional<QString>> m_folders;
    std::deque<std::optional<QString>> m_opens;
    std::deque<std::optional<QString>> m_saves;
    std::deque<ui::LastWishAnswer> m_lastWishes;
    std::vector<Shown> m_shown;
    std::function<void(const QString&)> m_whileShown;
};

}  // namespace ui_test
