/*
 * Mirrors every line in m_lines beside the optional sink: outside refresh mode lines are appended,
 * while in refresh mode m_currentLine walks the recorded lines, rewriting only changed text and
 * appending past the end, until EndRefresh trims the rest.
 */
#include "protocol/decode_tree_writer.h"

void CDecodeTreeWriter::BeginDecode()
{
    if (m_refresh)
        return;
    m_lines.clear();
    if (m_sink)
        m_sink->DeleteAllItems();
}

void CDecodeTreeWriter::AddRootLine(std::string_view text)
{
    if (m_refresh) {
        AddLine(text);
        return;
    }
    m_lines.emplace_back(text);
    if (m_sink)
        m_sink->InsertRootItem(text);
}

void CDecodeTreeWriter::AddLine(std::string_view text)
{
    if (!m_refresh) {
        m_lines.emplace_back(text);
        if (m_sink)
            m_sink->InsertChildOfRoot(text);
        return;
    }
    if (m_currentLine >= m_lines.size()) {
        m_lines.emplace_back(text);
        if (m_sink) {
            if (m_currentLine == 0)
                m_sink->InsertRootItem(text);
            else
                m_sink->InsertChildOfRoot(text);
        }
        ++m_currentLine;
        return;
    }
    std::string& recorded = m_lines[m_currentLine];
    if (recorded != text) {
        recorded.assign(text);
        if (m_sink)
            m_sink->SetItemText(m_currentLine, text);
    }
    ++m_currentLine;
}

size_t CDecodeTreeWriter::EndRefresh()
{
    if (m_currentLine < m_lines.size()) {
        m_lines.resize(m_currentLine);
        if (m_sink)
            m_sink->DeleteItemsFrom(m_currentLine);
    }
    return m_currentLine;
}
