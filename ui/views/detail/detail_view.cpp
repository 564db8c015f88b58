#include "ui/views/detail/detail_view.h"

#include "ui/document/conn_doc.h"

#include <QVBoxLayout>

CDetailedView::CDetailedView(CNMEAConnDoc& document, QWidget* parent)
    : CConnView(ui::ViewKind::Details, document, parent), m_tree(new CDetailTree(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
}

void CDetailedView::OnInitialUpdate()
{
    StopListening();
    CNMEAConnDoc& document = GetDocument();
    Listen(document.m_n2kStock.Updated, [this](const N2KMsg_s& msg, int index) {
        m_tree->OnN2KEntryUpdated(msg, index);
        return 0;
    });
    Listen(document.m_n183Stock.Updated, [this](const N183Msg_s& msg, int index) {
        m_tree->OnN183EntryUpdated(msg, index);
        return 0;
    });
    const auto clear = [this] {
        m_tree->OnClear();
        return 0;
    };
    Listen(document.m_n2kStock.Cleared, clear);
    Listen(document.m_n183Stock.Cleared, clear);
    Listen(document.m_device.m_portEvents.Closed, clear);
}
