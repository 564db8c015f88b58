/*
 * Implements the decode sink as a single-column tree widget. CDetailDecode calls back into the
 * insert, set-text and delete methods below, which keep m_items and m_widths index-aligned with
 * the decode's lines. Each change re-measures the affected line and lets FitColumn set the column
 * to the widest measured width, so the horizontal scroll range follows the longest line.
 */
#include "ui/views/detail/detail_tree.h"

#include "ui/common/text.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>

// m_decode gets this tree as its sink, so every decode writes through the overrides below.
CDetailTree::CDetailTree(QWidget* parent) : CFocusShown(parent), m_decode(*this)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    // The column is not stretched to the view; FitColumn alone sets its width.
    header()->setStretchLastSection(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void CDetailTree::changeEvent(QEvent* event)
{
    CFocusShown::changeEvent(event);
    // Line widths depend on the font and style, so a change to either re-measures every line.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        MeasureAll();
}

int CDetailTree::LineWidth(const QTreeWidgetItem& item) const
{
    // A child of the root, with the root undecorated, has depth 1: its width is its size hint plus
    // one indentation.
    int depth = rootIsDecorated() ? 1 : 0;
    for (const QTreeWidgetItem* up = item.parent(); up != nullptr; up = up->parent())
        ++depth;
    return sizeHintForIndex(indexFromItem(&item)).width() + depth * indentation();
}

void CDetailTree::MeasureAll()
{
    for (size_t k = 0; k < m_items.size(); ++k)
        m_widths[k] = LineWidth(*m_items[k]);
    FitColumn();
}

void CDetailTree::FitColumn()
{
    const int widest = m_widths.empty() ? 0 : *std::max_element(m_widths.begin(), m_widths.end());
    // m_columnWidth starts at -1, so the first call always sets the width, even to 0 for an empty
    // tree.
    if (widest == m_columnWidth)
        return;
    m_columnWidth = widest;
    setColumnWidth(0, widest);
}

void CDetailTree::ShowN2KMessage(const N2KMsg_s& msg, int index)
{
    AfterShow(m_decode.ShowN2K(msg, index));
}

void CDetailTree::ShowN183Message(const N183Msg_s& msg, int index)
{
    AfterShow(m_decode.ShowN183(msg, index));
}

void CDetailTree::AfterShow(CDetailDecode::Shown_e shown)
{
    // Only a fresh show expands the root; refreshes leave the user's expansion alone.
    if (shown == CDetailDecode::Shown_e::Shown && !m_items.empty())
        expandItem(m_items.front());
}

void CDetailTree::OnN2KEntryUpdated(const N2KMsg_s& msg, int index)
{
    m_decode.RefreshN2K(msg, index);
}

void CDetailTree::OnN183EntryUpdated(const N183Msg_s& msg, int index)
{
    m_decode.RefreshN183(msg, index);
}

void CDetailTree::OnClear()
{
    m_decode.Clear();
}

void CDetailTree::DeleteAllItems()
{
    m_items.clear();
    m_widths.clear();
    clear();
    FitColumn();
}

void CDetailTree::InsertRootItem(std::string_view text)
{
    auto* item = new QTreeWidgetItem(QStringList{ui::FromCp1252(text)});
    addTopLevelItem(item);
    m_items.push_back(item);
    m_widths.push_back(LineWidth(*item));
    FitColumn();
}

void CDetailTree::InsertChildOfRoot(std::string_view text)
{
    // With no root yet, the line becomes the root.
    if (m_items.empty()) {
        InsertRootItem(text);
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList{ui::FromCp1252(text)});
    m_items.front()->addChild(item);
    m_items.push_back(item);
    m_widths.push_back(LineWidth(*item));
    FitColumn();
}

void CDetailTree::SetItemText(size_t item, std::string_view text)
{
    // An index past the last line is ignored.
    if (item >= m_items.size())
        return;
    m_items[item]->setText(0, ui::FromCp1252(text));
    m_widths[item] = LineWidth(*m_items[item]);
    FitColumn();
}

void CDetailTree::DeleteItemsFrom(size_t first)
{
    // Removing from the back deletes children before the root at index 0. Deleting an item also
    // deletes its children, so deleting the root first would leave dangling pointers in m_items.
    while (m_items.size() > first) {
        delete m_items.back();
        m_items.pop_back();
        m_widths.pop_back();
    }
    FitColumn();
}
