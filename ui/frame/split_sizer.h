// Where the connection frame puts the bar between its two columns: six tenths of the client width
// at the first show, the saved width after a restore, and, once the user has set the split, the
// proportion of that moment at every later resize. A left width below 50 hides the left column.
#pragma once

#include <optional>
#include <utility>

namespace ui {

inline constexpr int kMinLeftColumnWidth = 50;

class SplitSizer {
public:
    // The frame is shown for the first time: the next size places the split.
    void OnFirstShow();
    // The user starts to resize with the split at leftWidth in a client clientWidth wide.
    void OnSizeMoveStart(int leftWidth, int clientWidth);
    // A restored frame: the next size applies this width as it is.
    void OnRestore(int leftWidth);
    // The client's new width; the left column's width to apply, if any.
    std::optional<int> OnSize(int clientWidth);

    bool Sized() const { return m_sized; }

private:
    bool m_sized = false;
    bool m_firstShowPending = false;
    bool m_sizeMoveCaptured = false;
    bool m_restorePending = false;
    int m_cxClient = 0;
    int m_cxSplit = 0;
};

// The two sizes to give a splitter whose panes and handle share total: the left pane is hidden
// (0) below the minimum width, and never wider than the space there is.
std::pair<int, int> SplitterSizes(int leftWidth, int total, int handleWidth);

}  // namespace ui
