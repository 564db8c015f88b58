#include "port_map.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string UserConfigFolder()
{
    std::string base = Environment("XDG_CONFIG_HOME");
    if (base.empty()) {
        const std::string home = Environment("HOME");
        if (home.empty())
            return {};
        base = home + "/.config";
    }
    return base + "/Zelvane";
}

std::string PortsFolder()
{
    std::string folder = Environment("KEELSIGHT_PORTS_DIR");
    if (!folder.empty())
        return folder;
    folder = UserConfigFolder();
    return folder.empty() ? folder : folder + "/ports";
}

std::string PortDevicePath(int port)
{
    if (port < kFirstPortNumber || port > kLastPortNumber)
        return {};
    const std::string folder = PortsFolder();
    if (folder.empty())
        return {};
    namespace fs = std::filesystem;
    const fs::path entry = fs::path(folder) / ("COM" + std::to_string(port));
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(entry, ec);
    if (ec || !fs::exists(status))
        return {};
    if (!fs::is_symlink(status))
        return entry.string();
    const fs::path target = fs::read_symlink(entry, ec);
    if (ec)
        return {};
    return (target.is_absolute() ? target : fs::path(folder) / target).string();
}

}  // namespace platform
