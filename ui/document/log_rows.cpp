/*
 * Keeps the log rows in a vector and turns ids into positions by an offset: row i has id m_firstId
 * + i. Clear moves m_firstId past every id given out, so older ids resolve to -1.
 */
#include "ui/document/log_rows.h"

#include <cstdio>

LogRowId CLogRows::Add(std::string time, std::string action, std::string result, std::string error)
{
    sLogRow row;
    // Line counts from 0 again after each Clear.
    row.cells[LogColumnLine] = std::to_string(m_rows.size());
    row.cells[LogColumnTime] = std::move(time);
    row.cells[LogColumnAction] = std::move(action);
    row.cells[LogColumnResult] = std::move(result);
    row.cells[LogColumnError] = std::move(error);
    m_rows.push_back(std::move(row));
    return m_firstId + (m_rows.size() - 1);
}

int CLogRows::RowOf(LogRowId id) const
{
    // Example: with m_firstId 1 and three rows, ids 1 to 3 map to positions 0 to 2. After Clear,
    // m_firstId is 4, so id 2 gives -1.
    if (id < m_firstId || id - m_firstId >= m_rows.size())
        return -1;
    return static_cast<int>(id - m_firstId);
}

int CLogRows::SetCell(LogRowId id, LogColumn_e column, std::string text)
{
    const int row = RowOf(id);
    if (row >= 0)
        m_rows[static_cast<std::size_t>(row)].cells[column] = std::move(text);
    return row;
}

void CLogRows::Clear()
{
    m_firstId += m_rows.size();
    m_rows.clear();
}

std::string FormatLogTime(int hour, int minute, int second)
{
    char text[40];
    // The 40-byte buffer holds even values of many digits; snprintf cuts the text at the buffer's
    // end.
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
    return text;
}
