// The rows of a connection's command log, apart from any widget. A row is added for every start
// of a task and for every free line another view adds; each row keeps an id that stays valid
// until the list is emptied, so a command's result always lands on the row its own start added.
// Texts are Windows-1252.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum LogColumn_e { LogColumnLine, LogColumnTime, LogColumnAction, LogColumnResult, LogColumnError, LogColumnCount };

inline constexpr const char* kLogResultPassed = "Passed";
inline constexpr const char* kLogResultFailed = "Failed";
inline constexpr const char* kLogResultInvalid = "Invalid";
inline constexpr const char* kLogResultTimeout = "Timeout";
// A command cancelled while it waited in the queue: it never ran.
inline constexpr const char* kLogResultCancelled = "Cancelled";

struct sLogRow {
    std::array<std::string, LogColumnCount> cells;
};

// 0 is never a row's id.
using LogRowId = uint64_t;
inline constexpr LogRowId kNoLogRow = 0;

class CLogRows {
public:
    // Appends a row whose Line is its position, counted from 0; returns its id.
    LogRowId Add(std::string time, std::string action, std::string result = {}, std::string error = {});
    // The row's position, or -1 once the list has been emptied since the row was added.
    int RowOf(LogRowId id) const;
    // Writes one cell of the row; returns its position, or -1 (nothing written) when it has gone.
    int SetCell(LogRowId id, LogColumn_e column, std::string text);
    void Clear();

    std::size_t Count() const { return m_rows.size(); }
    const sLogRow& Row(std::size_t row) const { return m_rows[row]; }

private:
    std::vector<sLogRow> m_rows;
    LogRowId m_firstId = 1;  // the id of row 0
};

// "hh:mm:ss", as the Time column shows the local time a row was added.
std::string FormatLogTime(int hour, int minute, int second);
