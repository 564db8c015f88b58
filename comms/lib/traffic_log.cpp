#include "comms/lib/traffic_log.h"

#include "comms/core/frame_text.h"
#include "platform/utc_clock.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace zcomms {

namespace {

bool WriteCounters(std::FILE* file, const char* what, const ZCommsStatistics_s& c)
{
    return std::fprintf(file,
                        "%s, %llu bytes and %llu frames received, %llu frames sent; dropped: %llu garbage bytes, "
                        "%llu bad checksum, %llu truncated, %llu oversized, %llu bad escape, %llu malformed; "
                        "queue overflow: %llu NMEA 2000, %llu NMEA 0183; %llu write errors\r\n",
                        what, static_cast<unsigned long long>(c.bytesReceived),
                        static_cast<unsigned long long>(c.framesReceived),
                        static_cast<unsigned long long>(c.framesSent), static_cast<unsigned long long>(c.garbageBytes),
                        static_cast<unsigned long long>(c.badChecksum), static_cast<unsigned long long>(c.truncated),
                        static_cast<unsigned long long>(c.oversized), static_cast<unsigned long long>(c.badEscape),
                        static_cast<unsigned long long>(c.malformed), static_cast<unsigned long long>(c.n2kOverflow),
                        static_cast<unsigned long long>(c.n183Overflow),
                        static_cast<unsigned long long>(c.writeErrors)) >= 0;
}

// The error of the call that just failed; one that set none counts as an I/O error.
int LastError()
{
    return errno != 0 ? errno : EIO;
}

}  // namespace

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
    std::string path;
    for (int counter = 1; !file; ++counter) {
        path = name;
        if (counter > 1)
            path.append("_").append(std::to_string(counter));
        path += kExtension;
        if (path.size() >= ZCOMMS_LOG_PATH_MAX)
            return ERR_COMMS_LOG_NAME_TOO_LONG;
        errno = 0;
        // "x": fails when the file exists, so no earlier log, nor anyone else's file, is replaced.
        file = std::fopen(path.c_str(), "wbx");
        if (!file && (errno != EEXIST || counter + 1 == kMaxNameCounter)) {
            const int error = LastError();
            std::lock_guard lock(m_mutex);
            KeepFailure(ERR_COMMS_LOG_CANNOT_OPEN, path, error);
            return ERR_COMMS_LOG_CANNOT_OPEN;
        }
    }

    const platform::UtcTime t = platform::UtcNow();
    char started[32];
    std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    const char* what = (flags & 3) == 3 ? "received and sent traffic"
                       : flags & ZCOMMS_LOG_SENT ? "sent traffic"
                                                 : "received traffic";
    errno = 0;
    // Written through at once: a disk that cannot take the first lines refuses the log here.
    const bool written = std::fprintf(file, "Keelsight connection log, started %s UTC, %s\r\n", started, what) >= 0 &&
                         std::fprintf(file, "%s\r\n", state.c_str()) >= 0 && std::fflush(file) == 0;
    if (!written) {
        const int error = LastError();
        std::fclose(file);
        std::remove(path.c_str());
        std::lock_guard lock(m_mutex);
        KeepFailure(ERR_COMMS_LOG_FILE_ERROR, path, error);
        return ERR_COMMS_LOG_FILE_ERROR;
    }

    std::lock_guard lock(m_mutex);
    if (m_file)
        std::fclose(m_file);
    m_file = file;
    m_path = std::move(path);
    m_started = m_synced = Clock::now();
    m_unsynced = false;
    m_flags = flags & (ZCOMMS_LOG_RECEIVED | ZCOMMS_LOG_SENT);
    return 0;
}

void TrafficLog::Stop(const ZCommsStatistics_s* portCounters)
{
    std::lock_guard lock(m_mutex);
    m_flags = 0;
    if (!m_file)
        return;
    errno = 0;
    const bool written = portCounters ? WriteCounters(m_file, "stopped: since the port opened", *portCounters)
                                      : std::fputs("stopped: no port open\r\n", m_file) >= 0;
    if (!written) {
        Fail(LastError());
        return;
    }
    if (!Sync())
        return;
    std::FILE* file = m_file;
    m_file = nullptr;
    errno = 0;
    if (std::fclose(file) != 0)
        Fail(LastError());
}

void TrafficLog::PortClosed(const ZCommsStatistics_s& portCounters)
{
    std::lock_guard lock(m_mutex);
    if (!m_file)
        return;
    errno = 0;
    if (!WriteCounters(m_file, "port closed: since it opened", portCounters)) {
        Fail(LastError());
        return;
    }
    Sync();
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
    const Clock::time_point now = Clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_started).count();
    errno = 0;
    if (std::fprintf(m_file, "%8lld.%03lld %s %.*s\r\n", static_cast<long long>(ms / 1000),
                     static_cast<long long>(ms % 1000), tag, static_cast<int>(text.size()), text.data()) < 0) {
        Fail(LastError());
        return;
    }
    const bool wasWrittenOut = !m_unsynced;
    m_unsynced = true;
    if (now - m_synced >= kSyncInterval)
        Sync();
    else if (wasWrittenOut && m_wakeForUnwritten)
        m_wakeForUnwritten();
}

void TrafficLog::SyncWritten()
{
    std::lock_guard lock(m_mutex);
    if (m_file && m_unsynced)
        Sync();
}

void TrafficLog::SetWakeForUnwritten(std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    m_wakeForUnwritten = std::move(wake);
}

bool TrafficLog::Sync()
{
    m_synced = Clock::now();
    m_unsynced = false;
    errno = 0;
    if (std::fflush(m_file) != 0) {
        Fail(LastError());
        return false;
    }
    // A file removed while it is written takes every later line with it, unseen.
    struct stat status;
    if (::fstat(::fileno(m_file), &status) == 0 && status.st_nlink == 0) {
        Fail(ENOENT);
        return false;
    }
    return true;
}

void TrafficLog::Fail(int error)
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_flags = 0;
    KeepFailure(ERR_COMMS_LOG_FILE_ERROR, m_path, error);
    m_failureNotice = true;
}

void TrafficLog::KeepFailure(int code, const std::string& path, int error)
{
    m_failure = code;
    m_osError = error;
    m_failedPath = path;
    char text[ZCOMMS_LOG_REASON_MAX];
    m_reason = ::strerror_r(error, text, sizeof text);
}

void TrafficLog::State(ZCommsLogState_s& out)
{
    std::lock_guard lock(m_mutex);
    out.running = m_file ? 1 : 0;
    out.failure = m_failure;
    out.osError = m_osError;
    std::snprintf(out.path, sizeof out.path, "%s", m_failedPath.c_str());
    std::snprintf(out.reason, sizeof out.reason, "%s", m_reason.c_str());
}

}  // namespace zcomms
