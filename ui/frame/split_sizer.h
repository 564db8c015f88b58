// Where the connection frame puts the bar between its two columns: six tenths of the client width
// at the first show; after a restore, the saved width in proportion to the client width it was
// saved in, so that a client of that width has it exactly however the frame is laid out on its way
// there (a maximised one first takes its normal size); without that client width, the saved width
// once the client is wide enough to hold it beside the right column, and from then on its
// proportion at every resize; once the user has set the split, the proportion of that moment at
// every later resize. A left width below 50 hides the left column; neither column is otherwise
// made narrower than its minimum.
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
    // A restored frame: its left width and the client width it was saved in, 0 when that is not
    // known (then the next sizes apply the width until a client holds it).
    void OnRestore(int leftWidth, int clientWidth = 0);
    // The least width of the shown left column, and the room the right column needs beside it
    // (its least width and the bar's).
    void SetMinimums(int left, int rightRoom);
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
    int m_minLeft = kMinLeftColumnWidth;
    int m_rightRoom = 0;
};

// The two sizes to give a splitter whose panes and handle share total: the left pane is hidden
// (0) below kMinLeftColumnWidth; a shown one is at least minLeft wide, leaves the right pane at
// least minRight where there is room for both, and is never wider than the space there is.
std::pair<int, int> SplitterSizes(int leftWidth, int total, int handleWidth, int minLeft = kMinLeftColumnWidth,
                                  int minRight = 0);

}  // namespace ui
