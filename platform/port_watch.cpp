#include "platform/port_watch.h"

#include "platform/port_map.h"

#include <filesystem>
#include <memory>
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
    Stop();
    UiThread* thread = CurrentUiThread();
    if (!thread)
        return false;
    m_timer = thread->CreateTimer(m_periodMs, &PollingPortWatch::OnTimer);
    if (m_timer == 0)
        return false;
    Watches()[m_timer] = this;
    m_callback = std::move(callback);
    m_present = PresentPorts();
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
    namespace fs = std::filesystem;
    std::string print;
    // The tty class folder by its names only (reading its links costs more than the rest together): a
    // device that takes the name of another is told apart by its by-id link, read with its target.
    const auto entries = [&print](const fs::path& folder, bool withTargets) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            print += it->path().filename().string();
            std::error_code linkEc;
            if (withTargets && it->is_symlink(linkEc))
                print += " -> " + fs::read_symlink(it->path(), linkEc).string();
            print += '\n';
        }
        print += '\f';
    };
    entries(m_roots.sysClassTty, false);
    entries(fs::path(m_roots.dev) / "serial" / "by-id", true);
    for (const auto& [n, path] : PortsFolderLinks()) {
        std::error_code linkEc;
        print += std::to_string(n) + " -> " + path + (fs::exists(path, linkEc) ? "\n" : " (gone)\n");
    }
    std::error_code ec;
    const std::string map = PortMapFile();
    const auto size = fs::file_size(map, ec);
    const auto time = fs::last_write_time(map, ec);
    print += '\f' + std::to_string(ec ? 0 : size) + ' ' + std::to_string(ec ? 0 : time.time_since_epoch().count());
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
