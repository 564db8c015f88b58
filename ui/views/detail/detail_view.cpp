#include "ui/views/detail/detail_view.h"

#include "link/model/device.h"
#include "ui/common/text.h"

#include <QHeaderView>

CDetailedView::CDetailedView(QWidget* parent)
    : QTreeWidget(parent),
      m_decode(*this),
      m_onN2KUpdated([this](const N2KMsg_s& msg, int index) { return OnN2KEntryUpdated(msg, index); }),
      m_onN183Updated([this](const N183Msg_s& msg, int index) { return OnN183EntryUpdated(msg, index); }),
      m_onPortClosed([this] { return OnClear(); }),
      m_onStoreCleared([this] { return OnClear(); })
{
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
}

CDetailedView::~CDetailedView()
{
    Disconnect();
}

void CDetailedView::Connect(const sDetailViewSource& source)
{
    Disconnect();
    m_source = source;
    if (m_source.n2kStock) {
        m_source.n2kStock->Updated.Connect(&m_onN2KUpdated);
        m_source.n2kStock->Cleared.Connect(&m_onStoreCleared);
    }
    if (m_source.n183Stock) {
        m_source.n183Stock->Updated.Connect(&m_onN183Updated);
        m_source.n183Stock->Cleared.Connect(&m_onStoreCleared);
    }
    if (m_source.portEvents)
        m_source.portEvents->Closed.Connect(&m_onPortClosed);
}

void CDetailedView::Disconnect()
{
    if (m_source.n2kStock) {
        m_source.n2kStock->Updated.Disconnect(&m_onN2KUpdated);
        m_source.n2kStock->Cleared.Disconnect(&m_onStoreCleared);
    }
    if (m_source.n183Stock) {
        m_source.n183Stock->Updated.Disconnect(&m_onN183Updated);
        m_source.n183Stock->Cleared.Disconnect(&m_onStoreCleared);
    }
    if (m_source.portEvents)
        m_source.portEvents->Closed.Disconnect(&m_onPortClosed);
    m_source = {};
}

void CDetailedView::ShowN2KMessage(const N2KMsg_s& msg, int index)
{
    AfterShow(m_decode.ShowN2K(msg, index));
}

void CDetailedView::ShowN183Message(const N183Msg_s& msg, int index)
{
    AfterShow(m_decode.ShowN183(msg, index));
}

void CDetailedView::AfterShow(CDetailDecode::Shown_e shown)
{
    if (shown == CDetailDecode::Shown_e::Shown && !m_items.empty())
        expandItem(m_items.front());
}

int CDetailedView::OnN2KEntryUpdated(const N2KMsg_s& msg, int index)
{
    m_decode.RefreshN2K(msg, index);
    return 0;
}

int CDetailedView::OnN183EntryUpdated(const N183Msg_s& msg, int index)
{
    m_decode.RefreshN183(msg, index);
    return 0;
}

int CDetailedView::OnClear()
{
    m_decode.Clear();
    return 0;
}

void CDetailedView::DeleteAllItems()
{
    m_items.clear();
    clear();
}

void CDetailedView::InsertRootItem(std::string_view text)
{
    auto* item = new QTreeWidgetItem(QStringList{ui::FromCp1252(text)});
    addTopLevelItem(item);
    m_items.push_back(item);
}

void CDetailedView::InsertChildOfRoot(std::string_view text)
{
    if (m_items.empty()) {
        InsertRootItem(text);
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList{ui::FromCp1252(text)});
    m_items.front()->addChild(item);
    m_items.push_back(item);
}

void CDetailedView::SetItemText(size_t item, std::string_view text)
{
    if (item < m_items.size())
        m_items[item]->setText(0, ui::FromCp1252(text));
}

void CDetailedView::DeleteItemsFrom(size_t first)
{
    while (m_items.size() > first) {
        delete m_items.back();
        m_items.pop_back();
    }
}
