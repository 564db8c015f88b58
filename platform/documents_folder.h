// The user's folders: the documents folder, where the first port scan puts the program's logs,
// and the configuration folder, under which the program keeps its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The user's configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config when $HOME is one; a relative or empty XDG_CONFIG_HOME is passed over. Empty when
// there is none (HOME not set, empty or relative): the program then keeps neither its settings nor
// its port numbers. No slash at its end.
std::string ConfigHome();

// Why ConfigHome() is empty, in the system's words.
inline constexpr std::string_view kNoConfigHome = "neither XDG_CONFIG_HOME nor HOME names an absolute folder";

// ConfigHome() + "/Zelvane": the program's settings file and its port map are kept there. Empty when
// there is no configuration folder.
std::string UserConfigFolder();

// The XDG documents folder named in ConfigHome()/user-dirs.dirs, else ~/Documents; created when
// missing. Empty when there is none: HOME not set, empty or relative (as for ConfigHome(), nothing
// is derived from a home that is not absolute, so nothing lands under the working folder), or the
// folder cannot be made; `whyNone`, when given, then says why in the system's words.
std::string DocumentsFolder(std::string* whyNone = nullptr);

// Why DocumentsFolder() is empty when HOME names no absolute folder.
inline constexpr std::string_view kNoHomeFolder = "HOME names no absolute folder";

// An empty `folder` becomes the documents folder; false when it is still empty.
bool DefaultToDocumentsFolder(std::string& folder);

// Tests fix the answer with a folder (or an empty text for "none"); nothing restores the real one.
void SetDocumentsFolderForTesting(std::optional<std::string> folder);

}  // namespace platform
