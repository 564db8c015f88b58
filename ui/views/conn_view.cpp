#include "ui/views/conn_view.h"

#include "ui/document/conn_doc.h"

CConnView::CConnView(ui::ViewKind kind, CNMEAConnDoc& document, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_document(document)
{
    m_document.AddView(this);
}

CConnView::~CConnView()
{
    Detach();
}

void CConnView::Detach()
{
    if (m_detached)
        return;
    m_detached = true;
    StopListening();
    m_document.RemoveView(this);
    OnDetach();
}
