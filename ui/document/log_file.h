// The command log's file: written when the connection's port closes, while connection-data
// logging is on and a log directory is set. One line per row, every cell followed by two blanks,
// CRLF line ends, no header, Windows-1252 bytes.
#pragma once

#include "platform/utc_clock.h"
#include "ui/document/log_rows.h"

#include <string>

// Cells longer than this are written cut to it.
inline constexpr std::size_t kLogCellMaxLength = 259;

// The file's bytes.
std::string SerializeLogRows(const CLogRows& rows);

// Writes the rows to "<directory>/<file title>_<yyyymmdd_hhmmss>.txt", the file title being a
// cleaned title in the file system's encoding. A file of that name is never replaced: the first
// free of "..._2.txt", "..._3.txt" and so on is taken instead, so two logs closed in the same
// second both stay. Returns the path written, or the empty text when no file could be written;
// then `failure`, when given, names the file and the system's reason.
struct LogFileFailure {
    std::string path;
    std::string reason;
};
std::string WriteCommandLogFile(const std::string& directory, const std::string& fileTitle,
                                const platform::UtcTime& time, const CLogRows& rows,
                                LogFileFailure* failure = nullptr);
