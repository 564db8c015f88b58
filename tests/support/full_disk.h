// A file that can no longer be written, as on a disk that has filled up: every descriptor this
// process holds open on the file is pointed at /dev/full, where each write fails with ENOSPC.
#pragma once

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace testing_support
