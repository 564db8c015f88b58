/*
 * Keeps a timestamped record of frames and notes in a log file that Start creates under a fresh
 * numbered name, with one mutex guarding the file, the buffer and the kept failure. Lines go from
 * WriteLine into Put, which hands the buffer to the file through WriteOut once it reaches
 * kBufferSize. Sync also writes out, and it runs from WriteLine once a second has passed, from
 * SyncWritten, from PortClosed and from Stop. Any failed write goes to Fail, which closes the
 * file, drops the buffer, clears the flags and keeps the error for State. Until Start succeeds,
 * and after Stop or a failure, m_file is -1 and each writer returns early.
 */
#include "comms/lib/traffic_log.h"

#include "comms/core/frame_text.h"
#include "platform/utc_clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zcomms {

namespace {

std::string CountersLine(const char* what, const ZCommsStatistics_s& c)
{
    // Room for the text with every counter at its widest.
    char line[768];
    // snprintf cuts the text to the buffer and always terminates it, so a line wider than 768
    // bytes would come out shortened rather than overrun.
    std::snprintf(line, sizeof line,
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
    return line;
}

// The error of the call that just failed; one that set none counts as an I/O error.
int LastError()
{
    // errno is cleared before each call that uses this, so a stale value from an earlier call is
    // never reported.
    return errno != 0 ? errno : EIO;
}

// Writes the bytes to the file: 0, or the error that stopped it, with `taken` saying how many of
// them the file took before it.
int WriteAll(int file, std::string_view bytes, std::size_t& taken)
{
    taken = 0;
    while (taken < bytes.size()) {
        // Cleared so that a return of 0, which sets no errno, is reported as EIO by LastError.
        errno = 0;
        const ssize_t n = ::write(file, bytes.data() + taken, bytes.size() - taken);
        // A short write is continued from where it stopped, and an interrupted one is retried; any
        // other failure returns with `taken` at the bytes already accepted.
        if (n > 0)
            taken += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            return LastError();
    }
    return 0;
}

}  // namespace

TrafficLog::~TrafficLog()
{
    // A failed WriteOut has already closed the file through Fail, so it is closed here only when
    // the write-out succeeded.
    if (m_file >= 0 && WriteOut())
        ::close(m_file);
}

int TrafficLog::Start(const char* name, int flags, const std::string& state)
{
    if (!name)
        return ERR_COMMS_LOG_NAME_NULL;
    int file = -1;
    std::string path;
    // The first try is the bare name; later ones add "_2", "_3" and so on before the extension.
    // With name "trip" the tries are trip.log, trip_2.log, trip_3.log.
    for (int counter = 1; file < 0; ++counter) {
        path = name;
        if (counter > 1)
            path.append("_").append(std::to_string(counter));
        path += kExtension;
        if (path.size() >= ZCOMMS_LOG_PATH_MAX)
            return ERR_COMMS_LOG_NAME_TOO_LONG;
        errno = 0;
        // Exclusive: fails when the file exists, so no earlier log, nor anyone else's file, is replaced.
        file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only an existing file moves on to the next number. At counter 999, counter + 1 equals
        // kMaxNameCounter, so an existing trip_999.log ends the search with
        // ERR_COMMS_LOG_CANNOT_OPEN.
        if (file < 0 && (errno != EEXIST || counter + 1 == kMaxNameCounter)) {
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
    const std::string head =
        std::string("Keelsight connection log, started ") + started + " UTC, " + what + "\r\n" + state + "\r\n";
    // Written through at once: a disk that cannot take the first lines refuses the log here.
    std::size_t taken = 0;
    if (const int error = WriteAll(file, head, taken)) {
        ::close(file);
        // The file this call created is removed, so a refused start leaves no partial log behind.
        std::remove(path.c_str());
        std::lock_guard lock(m_mutex);
        KeepFailure(ERR_COMMS_LOG_FILE_ERROR, path, error);
        return ERR_COMMS_LOG_FILE_ERROR;
    }

    std::lock_guard lock(m_mutex);
    // A running log is written out and closed before the new one takes its place; if that fails,
    // Fail closes it and raises the notice.
    if (m_file >= 0 && WriteOut())
        ::close(m_file);
    m_file = file;
    m_path = std::move(path);
    // The head went straight to the file, so the size starts there; WriteOut's cut back to whole
    // lines counts from this.
    m_fileSize = head.size();
    m_buffer.clear();
    // The extra room holds the line that carries the buffer past kBufferSize before it is written
    // out.
    m_buffer.reserve(kBufferSize + 1024);
    m_started = m_synced = Clock::now();
    m_unsynced = false;
    // Only the two direction bits are kept, so Logs and Active see nothing else the caller passed.
    m_flags = flags & (ZCOMMS_LOG_RECEIVED | ZCOMMS_LOG_SENT);
    return 0;
}

void TrafficLog::Stop(const ZCommsStatistics_s* portCounters)
{
    std::lock_guard lock(m_mutex);
    // Cleared first, so Frame and Note on other threads stop building lines even before the lock
    // is released.
    m_flags = 0;
    if (m_file < 0)
        return;
    const bool written = portCounters ? Put({CountersLine("stopped: since the port opened", *portCounters)})
                                      : Put({"stopped: no port open\r\n"});
    // A failed Put or Sync has already closed the file and kept the error through Fail.
    if (!written || !Sync())
        return;
    const int file = m_file;
    m_file = -1;
    errno = 0;
    if (::close(file) != 0)
        Fail(LastError());
}

void TrafficLog::PortClosed(const ZCommsStatistics_s& portCounters)
{
    std::lock_guard lock(m_mutex);
    if (m_file < 0)
        return;
    // Sync runs only when Put succeeded; a failure in either ends the log through Fail, and the
    // log otherwise stays open.
    if (Put({CountersLine("port closed: since it opened", portCounters)}))
        Sync();
}

void TrafficLog::Frame(int direction, uint8_t kind, std::span<const uint8_t> payload)
{
    // The flags are read without the lock, so the frame text is built only when the direction is
    // logged; WriteLine still checks the file under the lock.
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
    if (m_file < 0)
        return;
    const Clock::time_point now = Clock::now();
    // Time since Start, for example 65432 ms prints as "      65.432 RX " (seconds right-aligned
    // in eight columns).
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_started).count();
    char stamp[48];
    const int length = std::snprintf(stamp, sizeof stamp, "%8lld.%03lld %s ", static_cast<long long>(ms / 1000),
                                     static_cast<long long>(ms % 1000), tag);
    if (!Put({std::string_view(stamp, static_cast<std::size_t>(length)), text, "\r\n"}))
        return;
    // The wake is called only for the first line after a write-out, so a busy spell asks once for
    // a SyncWritten, not once per line.
    const bool wasWrittenOut = !m_unsynced;
    m_unsynced = true;
    // A line at least a second after the last sync writes everything out at once, so a steady
    // stream reaches the file without the wake.
    if (now - m_synced >= kSyncInterval)
        Sync();
    else if (wasWrittenOut && m_wakeForUnwritten)
        m_wakeForUnwritten();
}

bool TrafficLog::Put(std::initializer_list<std::string_view> line)
{
    for (std::string_view part : line)
        m_buffer.append(part);
    // For example, 4000 waiting bytes plus a 120-byte line make 4120, which is at least
    // kBufferSize, so the whole buffer is handed to the file.
    return m_buffer.size() < kBufferSize || WriteOut();
}

bool TrafficLog::WriteOut()
{
    std::size_t taken = 0;
    const int error = WriteAll(m_file, m_buffer, taken);
    if (error == 0) {
        m_fileSize += m_buffer.size();
        m_buffer.clear();
        return true;
    }
    // The file held whole lines before this write, whose bytes are whole lines too.
    const std::size_t lineEnd = std::string_view(m_buffer).substr(0, taken).rfind('\n');
    // With no newline among the taken bytes nothing is kept, and when nothing was taken at all no
    // cut is made.
    const std::size_t kept = lineEnd == std::string_view::npos ? 0 : lineEnd + 1;
    if (kept < taken) {
        // A cut the file refuses leaves the part of a line; the write's failure is what is told.
        [[maybe_unused]] const int cut = ::ftruncate(m_file, static_cast<off_t>(m_fileSize + kept));
    }
    Fail(error);
    return false;
}

void TrafficLog::SyncWritten()
{
    std::lock_guard lock(m_mutex);
    if (m_file >= 0 && m_unsynced)
        Sync();
}

void TrafficLog::SetWakeForUnwritten(std::function<void()> wake)
{
    std::lock_guard lock(m_mutex);
    m_wakeForUnwritten = std::move(wake);
}

bool TrafficLog::Sync()
{
    // Reset before writing, so a failed sync does not leave the line count and the timer out of
    // step.
    m_synced = Clock::now();
    m_unsynced = false;
    if (!WriteOut())
        return false;
    // A file removed while it is written takes every later line with it, unseen.
    struct stat status;
    // A link count of 0 means the open file has been unlinked, so further writes would land
    // nowhere visible.
    if (::fstat(m_file, &status) == 0 && status.st_nlink == 0) {
        Fail(ENOENT);
        return false;
    }
    return true;
}

void TrafficLog::Fail(int error)
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
    m_buffer.clear();
    // Clears the flags so Frame and Note stop at once without taking the lock.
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
    // The GNU form of strerror_r returns a pointer to the text, which may be in `text` or a static
    // string; it is copied into m_reason before the buffer goes out of scope.
    m_reason = ::strerror_r(error, text, sizeof text);
}

void TrafficLog::State(ZCommsLogState_s& out)
{
    std::lock_guard lock(m_mutex);
    out.running = m_file >= 0 ? 1 : 0;
    out.failure = m_failure;
    out.osError = m_osError;
    // Both texts are cut to the size of the output fields and terminated.
    std::snprintf(out.path, sizeof out.path, "%s", m_failedPath.c_str());
    std::snprintf(out.reason, sizeof out.reason, "%s", m_reason.c_str());
}

}  // namespace zcomms
