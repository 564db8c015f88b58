// The user's folders: the documents folder, where the first port scan puts the program's logs,
// and the configuration folder, under which the program keeps its own.
#pragma once

#include <optional>
#include <string>

namespace platform {

// $XDG_CONFIG_HOME when it is set and not empty, else $HOME/.config; empty when neither is set.
std::string ConfigHome();

// The XDG documents folder named in $XDG_CONFIG_HOME/user-dirs.dirs (else ~/.config/user-dirs.dirs),
// else ~/Documents; created when missing. Empty when there is no home folder or the folder cannot
// be made.
std::string DocumentsFolder();

// An empty `folder` becomes the documents folder; false when it is still empty.
bool DefaultToDocumentsFolder(std::string& folder);

// Tests fix the answer with a folder (or an empty text for "none"); nothing restores the real one.
void SetDocumentsFolderForTesting(std::optional<std::string> folder);

}  // namespace platform
