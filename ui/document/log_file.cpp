/*
 * Turns the command log's rows into the file's bytes and writes them to a new file in the log
 * directory. It tries numbered names until it can create one exclusively. On failure it returns
 * the empty text and, when asked, fills in the path and the system's reason.
 */
#include "ui/document/log_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

std::string SerializeLogRows(const CLogRows& rows)
{
    std::string bytes;
    for (std::size_t r = 0; r < rows.Count(); ++r) {
        for (const std::string& cell : rows.Row(r).cells) {
            // This copies at most 259 bytes of the cell; a shorter cell is copied whole.
            bytes.append(cell, 0, kLogCellMaxLength);
            bytes.append("  ");
        }
        bytes.append("\r\n");
    }
    return bytes;
}

std::string WriteCommandLogFile(const std::string& directory, const std::string& fileTitle,
                                const platform::UtcTime& time, const CLogRows& rows, LogFileFailure* failure)
{
    std::string base = directory;
    // The separator is added only when it is missing, so "logs" and "logs/" give the same path.
    if (base.empty() || base.back() != '/')
        base.push_back('/');
    base += fileTitle + "_" + platform::UtcStamp(time);

    const auto fail = [failure](const std::string& path, int error) {
        if (failure != nullptr)
            *failure = {path, std::strerror(error)};
        return std::string();
    };
    const std::string bytes = SerializeLogRows(rows);
    // Counter 1 gives "<base>.txt", counter 2 gives "<base>_2.txt", and so on up to
    // "<base>_999.txt". Once all of them exist, EEXIST is reported against the last name.
    for (int counter = 1; counter < 1000; ++counter) {
        const std::string path = counter == 1 ? base + ".txt" : base + "_" + std::to_string(counter) + ".txt";
        // "x": fails when the file exists, so no earlier log is ever replaced.
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wbx"), &std::fclose);
        if (!file) {
            if (errno == EEXIST)
                continue;
            return fail(path, errno);
        }
        // errno is cleared and read straight after fwrite, so a write error is kept before fclose
        // can change errno.
        errno = 0;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
        const int writeError = errno;
        if (std::fclose(file.release()) != 0 || !written) {
            // If the write went through, the close failed, so the close's errno is used. The
            // partly written file is removed, and EIO is reported when no call set errno.
            const int error = written ? errno : writeError;
            std::remove(path.c_str());
            return fail(path, error != 0 ? error : EIO);
        }
        return path;
    }
    return fail(base + "_999.txt", EEXIST);
}
