/*
 * Derives the configuration and documents folders from HOME, XDG_CONFIG_HOME and the
 * user-dirs.dirs file, reading the environment afresh on each call. DocumentsFolder goes through
 * FindDocumentsFolder. That function takes a test override first, then the user-dirs entry, then
 * HOME/Documents. It makes the folder and returns it only if it then is a directory; otherwise it
 * leaves a reason in whyNone. Normal gives every configuration path the same form.
 */
#include "platform/documents_folder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {

namespace {

std::optional<std::string>& Override()
{
    // An empty optional means no override; a present empty text means "no folder".
    static std::optional<std::string> folder;
    return folder;
}

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string Normal(const std::string& path)
{
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    // lexically_normal keeps a final slash ("/a/b/" stays "/a/b/"), so it is stripped here; a lone
    // "/" is kept.
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" or ="/absolute/path"; other forms are not taken.
std::string FolderFromUserDirs(const std::string& home)
{
    const std::string configHome = ConfigHome();
    if (configHome.empty())
        return {};
    std::ifstream in(configHome + "/user-dirs.dirs");
    std::string line;
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    while (std::getline(in, line)) {
        // The size test asks for a closing quote apart from the opening one: a line that is only
        // the key and its quote is passed over.
        if (!line.starts_with(kKey) || line.size() < kKey.size() + 1 || line.back() != '"')
            continue;
        std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        // "$HOME/Docs" becomes home + "/Docs"; the 5 is the length of "$HOME".
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        else if (!value.starts_with('/'))
            continue;
        // A folder set to the home folder itself means "no documents folder".
        if (Normal(value) == Normal(home))
            continue;
        return value;
    }
    return {};
}

std::string FindDocumentsFolder(std::string& whyNone)
{
    if (Override()) {
        // A present but empty override is reported as no folder, with its own reason.
        if (Override()->empty())
            whyNone = "none was given";
        return *Override();
    }
    const std::string home = Environment("HOME");
    if (!home.starts_with('/')) {
        whyNone = kNoHomeFolder;
        return {};
    }
    std::string folder = FolderFromUserDirs(home);
    if (folder.empty())
        folder = home + "/Documents";
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::error_code ignored;
    // Success is judged by what exists afterwards, not by create_directories, so a folder that
    // already exists counts.
    if (std::filesystem::is_directory(folder, ignored))
        return folder;
    // The error from creating the folder is given when there is one; otherwise the path exists but
    // is not a directory.
    whyNone = folder + " cannot be made: " + (made ? made.message() : std::string("it is not a folder"));
    return {};
}

}  // namespace

std::string ConfigHome()
{
    if (const std::string configHome = Environment("XDG_CONFIG_HOME"); configHome.starts_with('/'))
        return Normal(configHome);
    const std::string home = Environment("HOME");
    return home.starts_with('/') ? Normal(home + "/.config") : std::string();
}

std::string UserConfigFolder()
{
    const std::string base = ConfigHome();
    return base.empty() ? base : Normal(base + "/Zelvane");
}

std::string DocumentsFolder(std::string* whyNone)
{
    std::string why;
    std::string folder = FindDocumentsFolder(why);
    if (whyNone)
        *whyNone = std::move(why);
    return folder;
}

bool DefaultToDocumentsFolder(std::string& folder)
{
    if (folder.empty())
        folder = DocumentsFolder();
    return !folder.empty();
}

void SetDocumentsFolderForTesting(std::optional<std::string> folder)
{
    Override() = std::move(folder);
}

}  // namespace platform
