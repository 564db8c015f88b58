// The questions the program puts to the user: message boxes and file and folder choosers. Windows
// never call QMessageBox or QFileDialog themselves; they ask the prompts their document or the
// application hands them: real dialogs in the program, scripted answers in tests.
#pragma once

#include <QString>

#include <optional>

namespace ui {

class Prompts {
public:
    virtual ~Prompts() = default;

    // A message with an OK button.
    virtual void Message(const QString& text, const QString& caption) = 0;
    // A file to open; nothing when the user cancels.
    virtual std::optional<QString> OpenFileName() = 0;
    // A file to write, the overwrite of an existing one confirmed; nothing when the user cancels.
    virtual std::optional<QString> SaveFileName() = 0;
    // A folder, the chooser starting at startFolder; nothing when the user cancels.
    virtual std::optional<QString> ChooseFolder(const QString& startFolder) = 0;
};

}  // namespace ui
