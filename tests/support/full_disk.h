// A file that can no longer be written, as on a disk that has filled up: every descriptor this
// process holds open on the file is pointed at /dev/full, where each write fails with ENOSPC. Or a
// disk that fills at a chosen byte, taking a write in part.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace testing_support {

// How many of this process's descriptors of the file now write to /dev/full.
inline int FillTheDiskUnder(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    if (error)
        return 0;
    int redirected = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
        if (error || target != file)
            continue;
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full < 0)
            return redirected;
        if (::dup2(full, std::stoi(entry.path().filename().string())) >= 0)
            ++redirected;
        ::close(full);
    }
    return redirected;
}

// While it lives, no file of this process grows past `size` bytes, as on a disk that fills at that
// byte: a write that reaches it is taken in part and the next one fails with EFBIG (the signal such
// a write raises is ignored meanwhile). It holds for every file the process writes: keep it short.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t size)
    {
        m_read = ::getrlimit(RLIMIT_FSIZE, &m_was) == 0;
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_was;
        limit.rlim_cur = static_cast<rlim_t>(size);
        m_set = m_read && ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_was);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Holds() const { return m_set; }

private:
    rlimit m_was{};
    bool m_read = false;
    bool m_set = false;
    void (*m_handler)(int) = SIG_DFL;
};

}  // namespace testing_support
