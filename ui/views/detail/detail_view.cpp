/*
 * Wires the Details tab to its connection document. OnInitialUpdate subscribes to the message
 * stores, the batch end, store clearing, port closing and selection changes, and routes each one
 * to the tree. Updates of the shown entry that arrive while the document handles a batch are
 * parked in one slot per store. Each newer update replaces the last, and RefreshLater decodes what
 * remains when BatchHandled fires.
 */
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
    // Dropping earlier subscriptions first keeps a repeated initial update from handling every
    // event twice.
    StopListening();
    CNMEAConnDoc& document = GetDocument();
    Listen(document.N2KMessages().Updated, [this, &document](const N2KMsg_s& msg, int index) {
        // Updates for other entries go straight to the tree, whose refresh ignores any entry it
        // does not show.
        if (document.HandlingBatch() && ShownStore() == DetailStore_e::N2K && index == ShownIndex())
            m_laterN2K.emplace(msg, index);
        else
            m_tree->OnN2KEntryUpdated(msg, index);
        return 0;
    });
    Listen(document.N183Messages().Updated, [this, &document](const N183Msg_s& msg, int index) {
        if (document.HandlingBatch() && ShownStore() == DetailStore_e::N183 && index == ShownIndex())
            m_laterN183.emplace(msg, index);
        else
            m_tree->OnN183EntryUpdated(msg, index);
        return 0;
    });
    Listen(document.Events().BatchHandled, [this] {
        RefreshLater();
        return 0;
    });
    const auto clear = [this] {
        Clear();
        return 0;
    };
    Listen(document.N2KMessages().Cleared, clear);
    Listen(document.N183Messages().Cleared, clear);
    Listen(document.Events().PortClosed, clear);
    Listen(document.Selection().MessageChanged, [this] {
        FollowSelection();
        return 0;
    });
}

void CDetailedView::FollowSelection()
{
    CNMEAConnDoc& document = GetDocument();
    const CConnSelection::Message& message = document.Selection().Highlighted();
    const auto entry = static_cast<std::size_t>(message.entry);
    // The store's entries are indexed only after Holds accepts the entry, so a negative or stale
    // index clears the tree instead.
    if (message.store == SelectedStore_e::N2K && document.N2KMessages().Holds(message.entry))
        ShowN2KMessage(document.N2KMessages().entries[entry].message, message.entry);
    else if (message.store == SelectedStore_e::N183 && document.N183Messages().Holds(message.entry))
        ShowN183Message(document.N183Messages().entries[entry].message, message.entry);
    else
        Clear();
}

void CDetailedView::RefreshLater()
{
    // std::exchange empties the slot before the refresh, so each parked message is decoded once.
    if (auto later = std::exchange(m_laterN2K, std::nullopt))
        m_tree->OnN2KEntryUpdated(later->first, later->second);
    if (auto later = std::exchange(m_laterN183, std::nullopt))
        m_tree->OnN183EntryUpdated(later->first, later->second);
}

// Showing another entry or clearing calls this, so a parked message of the previous entry is never
// decoded over the new one.
void CDetailedView::DropLater()
{
    m_laterN2K.reset();
    m_laterN183.reset();
}

CConnView* ui::MakeDetailsView(CNMEAConnDoc& document, QWidget* parent)
{
    return new CDetailedView(document, parent);
}
