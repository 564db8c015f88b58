// The user's documents folder, where the first port scan puts the program's logs.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The XDG documents folder named in $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs),
// else ~/Documents; created when missing. Empty when there is no home folder or the folder cannot
// be made.
std::string DocumentsFolder();

// Tests fix the answer with a folder (or an empty text for "none"); nothing restores the real one.
void SetDocumentsFolderForTesting(std::optional<std::string> folder);

}  // namespace platform
