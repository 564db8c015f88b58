/*
 * Turns each client width into a left-column width. OnSize takes the first that applies: a pending
 * restore, then a captured proportion, then the first show; otherwise it returns nothing.
 * SplitterSizes then fits that width to the splitter's space.
 */
#include "ui/frame/split_sizer.h"

#include <algorithm>

namespace ui {

void SplitSizer::OnFirstShow()
{
    m_firstShowPending = true;
}

void SplitSizer::OnSizeMoveStart(int leftWidth, int clientWidth)
{
    // Until a size has placed the split there is no proportion to keep, and the first show's or
    // restore's width still rules.
    if (!m_sized)
        return;
    m_cxSplit = leftWidth;
    m_cxClient = clientWidth;
    m_sizeMoveCaptured = true;
}

void SplitSizer::OnRestore(int leftWidth, int clientWidth)
{
    m_cxSplit = leftWidth;
    m_cxClient = clientWidth;
    m_sizeMoveCaptured = clientWidth > 0;
    // With a known client width the proportion applies at once; without one the saved width waits
    // until a client is wide enough for it.
    m_restorePending = clientWidth <= 0;
}

void SplitSizer::SetMinimums(int left, int rightRoom)
{
    m_minLeft = std::max(left, kMinLeftColumnWidth);
    m_rightRoom = std::max(rightRoom, 0);
}

std::optional<int> SplitSizer::OnSize(int clientWidth)
{
    std::optional<int> left;
    if (m_restorePending) {
        left = m_cxSplit;
        const bool hidden = m_cxSplit < kMinLeftColumnWidth;
        // A client too narrow for the saved width is not the one it was saved in: wait for a
        // wider one before taking the proportion.
        if (hidden || static_cast<long long>(std::max(m_cxSplit, m_minLeft)) + m_rightRoom <= clientWidth) {
            m_restorePending = false;
            m_cxClient = clientWidth;
            m_sizeMoveCaptured = true;
        }
    } else if (m_sizeMoveCaptured && m_cxClient > 0) {
        // For example, a split of 300 in a 1000 client gives 240 in an 800 client; the long long
        // product keeps wide clients from overflowing.
        left = static_cast<int>(static_cast<long long>(clientWidth) * m_cxSplit / m_cxClient);
    } else if (m_firstShowPending) {
        left = static_cast<int>(static_cast<long long>(clientWidth) * 6 / 10);
    } else {
        return std::nullopt;
    }
    m_sized = true;
    m_firstShowPending = false;
    if (!m_sizeMoveCaptured)
        m_cxClient = clientWidth;
    return left;
}

std::pair<int, int> SplitterSizes(int leftWidth, int total, int handleWidth, int minLeft, int minRight)
{
    const int space = std::max(0, total - handleWidth);
    if (leftWidth < kMinLeftColumnWidth)
        return {0, total};
    // For example, total 800, handle 5, width 700 and minRight 200: the space is 795, left is
    // capped at 595, and the result is {595, 200}.
    int left = std::min(leftWidth, space - std::max(minRight, 0));
    left = std::min(std::max(left, std::max(minLeft, kMinLeftColumnWidth)), space);
    return {left, space - left};
}

}  // namespace ui
