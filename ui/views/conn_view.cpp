/*
 * Detach ends the subscriptions before OnDetach, and the destructor detaches any view not yet
 * detached.
 */
#include "ui/views/conn_view.h"


CConnView::CConnView(ui::ViewKind kind, CNMEAConnDoc& document, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_document(document)
{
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
    OnDetach();
}
