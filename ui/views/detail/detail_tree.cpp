#include "ui/views/detail/detail_tree.h"

#include "ui/common/text.h"

#include <QHeaderView>

CDetailTree::CDetailTree(QWidget* parent) : CFocusShown(parent), m_decode(*this)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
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
    clear();
}

void CDetailTree::InsertRootItem(std::string_view text)
{
    auto* item = new QTreeWidgetItem(QStringList{ui::FromCp1252(text)});
    addTopLevelItem(item);
    m_items.push_back(item);
}

void CDetailTree::InsertChildOfRoot(std::string_view text)
{
    if (m_items.empty()) {
        InsertRootItem(text);
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList{ui::FromCp1252(text)});
    m_items.front()->addChild(item);
    m_items.push_back(item);
}

void CDetailTree::SetItemText(size_t item, std::string_view text)
{
    if (item < m_items.size())
        m_items[item]->setText(0, ui::FromCp1252(text));
}

void CDetailTree::DeleteItemsFrom(size_t first)
{
    while (m_items.size() > first) {
        delete m_items.back();
        m_items.pop_back();
    }
}
