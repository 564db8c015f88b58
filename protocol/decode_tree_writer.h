// The line sink the decoders write into. The first decode of a message builds the lines; later
// decodes of the same kind of message (refresh mode) rewrite only the lines whose text changed,
// so a view that shows them touches nothing else. A refresh that yields more lines than are
// shown appends the new ones at the tail; EndRefresh removes the lines it did not reach, so a
// message whose repeated groups grow or shrink never shows a stale line or hides a new one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What a view implements to show the lines as a tree: item 0 is the root, every later item is
// a child of the root, items are numbered in insertion order.
class IDecodeTreeSink {
public:
    virtual ~IDecodeTreeSink() = default;
    virtual void DeleteAllItems() = 0;
    virtual void InsertRootItem(std::string_view text) = 0;
    virtual void InsertChildOfRoot(std::string_view text) = 0;
    virtual void SetItemText(size_t item, std::string_view text) = 0;
    // Deletes items first to the last; with 0 the root goes too.
    virtual void DeleteItemsFrom(size_t first) = 0;
};

class CDecodeTreeWriter {
public:
    explicit CDecodeTreeWriter(IDecodeTreeSink* sink = nullptr) : m_sink(sink) {}

    // Decoder side.
    void BeginDecode();
    void AddRootLine(std::string_view text);
    void AddLine(std::string_view text);

    // Caller side: StartRefresh before each decode after the first one, EndRefresh after it.
    void StartRefresh()
    {
        m_refresh = true;
        m_currentLine = 0;
    }
    // Removes the lines the refresh did not reach and returns how many it reached.
    size_t EndRefresh();

    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    IDecodeTreeSink* m_sink;
    std::vector<std::string> m_lines;
    bool m_refresh = false;
    size_t m_currentLine = 0;
};
