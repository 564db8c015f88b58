#include "comms/lib/traffic_log.h"

#include "comms/core/frame_text.h"
#include "platform/utc_clock.h"

#include <cerrno>
#include <climits>

namespace zcomms {

TrafficLog::~TrafficLog()
{
    if (m_file)
        std::fclose(m_file);
}

int TrafficLog::Start(const char* name, int flags, const std::string& state)
{
    if (!name)
        return ERR_COMMS_LOG_NAME_NULL;
    std::FILE* file = nullptr;
    for (int counter = 1; !file; ++counter) {
        if (counter == kMaxNameCounter)
            return ERR_COMMS_LOG_CANNOT_OPEN;
        std::string path = name;
        if (counter > 1)
            path += "_" + std::to_string(counter);
        path += kExtension;
        if (path.size() >= PATH_MAX)
            return ERR_COMMS_LOG_NAME_TOO_LONG;
        // "x": fails when the file exists, so no earlier log, nor anyone else's file, is replaced.
        file = std::fopen(path.c_str(), "wbx");
        if (!file && errno != EEXIST)
            return ERR_COMMS_LOG_CANNOT_OPEN;
    }

    const platform::UtcTime t = platform::UtcNow();
    char started[32];
    std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    const char* what = (flags & 3) == 3 ? "received and sent traffic"
                       : flags & ZCOMMS_LOG_SENT ? "sent traffic"
                                                 : "received traffic";
    std::fprintf(file, "Keelsight connection log, started %s UTC, %s\r\n", started, what);
    std::fprintf(file, "%s\r\n", state.c_str());

    std::lock_guard lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    m_started = std::chrono::steady_clock::now();
    m_flags = flags & (ZCOMMS_LOG_RECEIVED | ZCOMMS_LOG_SENT);
    return 0;
}

namespace {

void WriteCounters(std::FILE* file, const char* what, const ZCommsStatistics_s& c)
{
    std::fprintf(file,
                 "%s, %llu bytes and %llu frames received, %llu frames sent; dropped: %llu garbage bytes, "
                 "%llu bad checksum, %llu truncated, %llu oversized, %llu bad escape, %llu malformed; "
                 "queue overflow: %llu NMEA 2000, %llu NMEA 0183; %llu write errors\r\n",
                 what, static_cast<unsigned long long>(c.bytesReceived),
                 static_cast<unsigned long long>(c.framesReceived), static_cast<unsigned long long>(c.framesSent),
                 static_cast<unsigned long long>(c.garbageBytes), static_cast<unsigned long long>(c.badChecksum),
                 static_cast<unsigned long long>(c.truncated), static_cast<unsigned long long>(c.oversized),
                 static_cast<unsigned long long>(c.badEscape), static_cast<unsigned long long>(c.malformed),
                 static_cast<unsigned long long>(c.n2kOverflow), static_cast<unsigned long long>(c.n183Overflow),
                 static_cast<unsigned long long>(c.writeErrors));
}

}  // namespace

void TrafficLog::Stop(const ZCommsStatistics_s* portCounters)
{
    std::lock_guard lock(m_mutex);
    m_flags = 0;
    if (!m_file)
        return;
    if (portCounters)
        WriteCounters(m_file, "stopped: since the port opened", *portCounters);
    else
        std::fputs("stopped: no port open\r\n", m_file);
    std::fclose(m_file);
    m_file = nullptr;
}

void TrafficLog::PortClosed(const ZCommsStatistics_s& portCounters)
{
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    WriteCounters(m_file, "port closed: since it opened", portCounters);
    std::fflush(m_file);
}

void TrafficLog::Frame(int direction, uint8_t kind, std::span<const uint8_t> payload)
{
    if (!Logs(direction))
        return;
    WriteLine(direction == ZCOMMS_LOG_SENT ? "TX" : "RX", gateway::DescribeFrame(kind, payload));
}

void TrafficLog::Note(std::string_view text)
{
    if (Active())
        WriteLine("--", text);
}

void TrafficLog::NoteFrame(std::string_view what, uint8_t kind, std::span<const uint8_t> payload)
{
    if (Active())
        WriteLine("--", std::string(what) + ' ' + gateway::DescribeFrame(kind, payload));
}

void TrafficLog::WriteLine(const char* tag, std::string_view text)
{
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_started).count();
    std::fprintf(m_file, "%8lld.%03lld %s %.*s\r\n", static_cast<long long>(ms / 1000), static_cast<long long>(ms % 1000),
                 tag, static_cast<int>(text.size()), text.data());
}

}  // namespace zcomms
