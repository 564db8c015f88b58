/*
 * Plays back the answers a test queued, one deque per kind of prompt. Every prompt is recorded in
 * m_shown before an answer is looked for, so a prompt that fails the test still appears in
 * AllShown and MessageTexts. Message boxes check the answer against the buttons shown and fall
 * back to EscapeAnswer. The choosers share Choose, where a queued empty optional means the user
 * cancelled. The destructor fails the test for answers left over.
 */
#include "tests/ui/support/scripted_prompts.h"

namespace ui_test {

namespace {

using ui::EscapeAnswer;
using ui::PromptAnswer;
using ui::PromptButtons;

// Whether the button set offers this answer: Ok alone accepts only Ok, so a queued Cancel for an
// Ok box fails the test. A value outside the switch offers no answer.
bool HasButton(PromptButtons buttons, PromptAnswer answer)
{
    switch (buttons) {
    case PromptButtons::Ok:
        return answer == PromptAnswer::Ok;
    case PromptButtons::OkCancel:
        return answer == PromptAnswer::Ok || answer == PromptAnswer::Cancel;
    case PromptButtons::YesNo:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No;
    case PromptButtons::YesNoCancel:
        return answer == PromptAnswer::Yes || answer == PromptAnswer::No || answer == PromptAnswer::Cancel;
    case PromptButtons::RetryCancel:
        return answer == PromptAnswer::Retry || answer == PromptAnswer::Cancel;
    }
    return false;
}

// Names a kind in failure messages; an unlisted value reads as "prompt".
const char* KindName(ScriptedPrompts::Kind kind)
{
    switch (kind) {
    case ScriptedPrompts::Kind::Message:
        return "message box";
    case ScriptedPrompts::Kind::Folder:
        return "folder chooser";
    case ScriptedPrompts::Kind::FileToOpen:
        return "file chooser (open)";
    case ScriptedPrompts::Kind::FileToSave:
        return "file chooser (save)";
    case ScriptedPrompts::Kind::LastWish:
        return "exit question";
    }
    return "prompt";
}

}  // namespace

ScriptedPrompts::~ScriptedPrompts()
{
    // Counts the leftovers per kind, so the failure says whose answers went unused.
    EXPECT_EQ(PendingAnswers(), 0u) << "answers queued for prompts that were never shown: " << m_messages.size()
                        << " message boxes, " << m_folders.size() << " folder choosers, " << m_opens.size()
                        << " open choosers, " << m_saves.size() << " save choosers, " << m_lastWishes.size()
                        << " exit questions";
}

QStringList ScriptedPrompts::MessageTexts() const
{
    QStringList texts;
    for (const Shown& shown : m_shown) {
        if (shown.kind == Kind::Message)
            texts << shown.text;
    }
    return texts;
}

PromptAnswer ScriptedPrompts::Message(const QString& text, const QString& caption, PromptButtons buttons,
                                      ui::PromptIcon icon)
{
    m_shown.push_back({Kind::Message, text, caption, buttons, icon, QString()});
    // Runs before any answer is taken, even when none is queued, as the box's event loop would run
    // while it shows.
    if (m_whileShown)
        m_whileShown(text);
    if (m_messages.empty()) {
        ADD_FAILURE() << "unexpected message box \"" << text.toStdString() << "\" (caption \""
                      << caption.toStdString() << "\")";
        return EscapeAnswer(buttons);
    }
    // The answer is consumed even when the box has no button for it, so one bad answer does not
    // shift onto the next box.
    const PromptAnswer answer = m_messages.front();
    m_messages.pop_front();
    if (!HasButton(buttons, answer)) {
        ADD_FAILURE() << "the message box \"" << text.toStdString() << "\" has no button for the queued answer "
                      << static_cast<int>(answer);
        return EscapeAnswer(buttons);
    }
    return answer;
}

std::optional<QString> ScriptedPrompts::Choose(Kind kind, std::deque<std::optional<QString>>& answers,
                                               const QString& start, const QString& filter)
{
    m_shown.push_back({kind, start, QString(), PromptButtons::Ok, ui::PromptIcon::None, filter});
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << KindName(kind) << " starting at \"" << start.toStdString() << "\"";
        return std::nullopt;
    }
    // A queued nullopt is a cancelled chooser: it is consumed and yields nullopt, as an empty
    // queue does, which also fails the test.
    const bool chosen = answers.front().has_value();
    const QString path = answers.front().value_or(QString());
    answers.pop_front();
    return chosen ? std::optional<QString>(path) : std::nullopt;
}

std::optional<QString> ScriptedPrompts::ChooseFolder(const QString& startFolder)
{
    return Choose(Kind::Folder, m_folders, startFolder, QString());
}

std::optional<QString> ScriptedPrompts::ChooseFileToOpen(const QString& startFolder, const QString& filter)
{
    return Choose(Kind::FileToOpen, m_opens, startFolder, filter);
}

std::optional<QString> ScriptedPrompts::ChooseFileToSave(const QString& suggestedPath, const QString& filter)
{
    return Choose(Kind::FileToSave, m_saves, suggestedPath, filter);
}

ui::LastWishAnswer ScriptedPrompts::AskLastWish()
{
    // Recorded with empty texts; only its kind and its place in AllShown say anything.
    m_shown.push_back({Kind::LastWish, QString(), QString(), PromptButtons::Ok, ui::PromptIcon::None, QString()});
    if (m_lastWishes.empty()) {
        ADD_FAILURE() << "unexpected " << KindName(Kind::LastWish);
        ui::LastWishAnswer closed;
        closed.closedWithoutChoice = true;
        return closed;
    }
    const ui::LastWishAnswer answer = m_lastWishes.front();
    m_lastWishes.pop_front();
    return answer;
}

}  // namespace ui_test
