#include "platform/port_watch.h"

#include "platform/port_map.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Thread timers call a plain function with their identifier; this finds the watch behind it.
std::unordered_map<TimerId, PollingPortWatch*>& Watches()
{
    static std::unordered_map<TimerId, PollingPortWatch*> watches;
    return watches;
}

// Appends the names in `folder`, one a line in the folder's order, each link's target after its name
// when `withTargets`, and a form feed. The look runs every second, so it reads the folder with the
// system's calls alone: no path is built for a name.
void AppendNames(std::string& print, const std::string& folder, bool withTargets)
{
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            print.append(name);
            if (withTargets && (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)) {
                char target[PATH_MAX];
                const ssize_t length = ::readlinkat(::dirfd(dir), entry->d_name, target, sizeof target);
                if (length >= 0)
                    print.append(" -> ").append(target, static_cast<std::size_t>(length));
            }
            print += '\n';
        }
        ::closedir(dir);
    }
    print += '\f';
}

}  // namespace

PollingPortWatch::PollingPortWatch(SerialDeviceRoots roots, uint32_t periodMs)
    : m_roots(std::move(roots)), m_periodMs(periodMs)
{
}

PollingPortWatch::~PollingPortWatch()
{
    *m_alive = false;
    Stop();
}

bool PollingPortWatch::Start(PortChangeCallback callback)
{
    if (!StartTimer(std::move(callback)))
        return false;
    m_present = PresentPorts();
    return true;
}

bool PollingPortWatch::StartFrom(PortChangeCallback callback, const std::set<int>& present)
{
    if (!StartTimer(std::move(callback)))
        return false;
    m_present = present;
    // No print to compare with: the first look reads the sources through.
    m_fingerprint.clear();
    m_allNumbered = false;
    return true;
}

bool PollingPortWatch::StartTimer(PortChangeCallback callback)
{
    Stop();
    UiThread* thread = CurrentUiThread();
    if (!thread)
        return false;
    m_timer = thread->CreateTimer(m_periodMs, &PollingPortWatch::OnTimer);
    if (m_timer == 0)
        return false;
    Watches()[m_timer] = this;
    m_callback = std::move(callback);
    return true;
}

void PollingPortWatch::Stop()
{
    if (m_timer != 0) {
        Watches().erase(m_timer);
        if (UiThread* thread = CurrentUiThread())
            thread->DestroyTimer(m_timer);
        m_timer = 0;
    }
    m_callback = nullptr;
}

void PollingPortWatch::OnTimer(TimerId id)
{
    const auto it = Watches().find(id);
    if (it != Watches().end())
        it->second->Poll();
}

std::set<int> PollingPortWatch::PresentPorts()
{
    std::set<int> present;
    ++m_fullLooks;
    // A change while the look runs leaves the two prints apart: the next look is a full one.
    const std::string before = Fingerprint();
    const auto ports = ScanSerialPorts(m_roots, nullptr, std::chrono::milliseconds{0});
    const std::string after = Fingerprint();
    m_fingerprint = before == after ? after : std::string();
    m_allNumbered = ports.has_value();
    if (ports) {
        for (const PresentPort& port : *ports) {
            if (port.number != 0)
                present.insert(port.number);
            else
                m_allNumbered = false;
        }
    }
    return present;
}

std::string PollingPortWatch::Fingerprint() const
{
    std::string print;
    print.reserve(m_fingerprint.size() + 64);
    // The tty class folder by its names only (reading its links costs more than the rest together): a
    // device that takes the name of another is told apart by its by-id link, read with its target.
    AppendNames(print, m_roots.sysClassTty, false);
    AppendNames(print, m_roots.dev + "/serial/by-id", true);
    for (const auto& [n, path] : PortsFolderLinks()) {
        struct stat target {};
        print.append(std::to_string(n)).append(" -> ").append(path);
        print.append(::stat(path.c_str(), &target) == 0 ? "\n" : " (gone)\n");
    }
    struct stat map {};
    const std::string mapFile = PortMapFile();
    const bool mapRead = !mapFile.empty() && ::stat(mapFile.c_str(), &map) == 0;
    print.append("\f").append(std::to_string(mapRead ? map.st_size : 0)).append(" ");
    print.append(std::to_string(mapRead ? map.st_mtim.tv_sec : 0)).append(".");
    print.append(std::to_string(mapRead ? map.st_mtim.tv_nsec : 0));
    return print;
}

void PollingPortWatch::Poll()
{
    if (!m_callback)
        return;
    // The full look, which takes the port map's lock, only when something it reads may have changed,
    // or when the last one could not number every port.
    if (m_allNumbered && Fingerprint() == m_fingerprint)
        return;
    std::set<int> now = PresentPorts();
    std::vector<int> removed;
    std::vector<int> arrived;
    for (int n : m_present)
        if (!now.contains(n))
            removed.push_back(n);
    for (int n : now)
        if (!m_present.contains(n))
            arrived.push_back(n);
    m_present = std::move(now);
    // A callback may stop the watch, or destroy it; what is left is then not reported.
    const std::shared_ptr<const bool> alive = m_alive;
    const auto report = [&](PortChange change, int n) {
        if (!*alive || !m_callback)
            return false;
        const PortChangeCallback callback = m_callback;
        callback(change, n);
        return true;
    };
    for (int n : removed)
        if (!report(PortChange::Removed, n))
            return;
    for (int n : arrived)
        if (!report(PortChange::Arrived, n))
            return;
}

bool ManualPortWatch::Start(PortChangeCallback callback)
{
    m_callback = std::move(callback);
    return true;
}

void ManualPortWatch::Stop()
{
    m_callback = nullptr;
}

void ManualPortWatch::Announce(PortChange change, int port)
{
    if (m_callback)
        m_callback(change, port);
}

}  // namespace platform
