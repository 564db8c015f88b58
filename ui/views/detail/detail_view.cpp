#include "ui/views/detail/detail_view.h"

#include "ui/document/conn_doc.h"
#include "ui/views/list_helpers.h"

#include <QTabWidget>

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
    Listen(document.N2KMessages().Updated, [this, &document](const N2KMsg_s& msg, int index) {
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
    CConnSelection& selection = document.Selection();
    Listen(selection.N2KMessageShown, [this](const N2KMsg_s& msg, int index) {
        ShowN2KMessage(msg, index);
        return 0;
    });
    Listen(selection.N183MessageShown, [this](const N183Msg_s& msg, int index) {
        ShowN183Message(msg, index);
        return 0;
    });
    Listen(selection.MessageCleared, clear);
    Listen(selection.Asked, [this](CConnSelection::Followers& answer) {
        answer.raiseDetails = [this] { ui::BringToFront(this); };
        answer.showDetailsColumnFirst = [this] {
            if (QTabWidget* tabs = ui::TabWidgetOf(this))
                tabs->setCurrentIndex(0);
        };
        answer.detailsInFront = ui::IsFrontTab(this);
        answer.detailsN2KEntry = ShownStore() == DetailStore_e::N2K ? ShownIndex() : -1;
        return 0;
    });
}

void CDetailedView::RefreshLater()
{
    if (auto later = std::exchange(m_laterN2K, std::nullopt))
        m_tree->OnN2KEntryUpdated(later->first, later->second);
    if (auto later = std::exchange(m_laterN183, std::nullopt))
        m_tree->OnN183EntryUpdated(later->first, later->second);
}

void CDetailedView::DropLater()
{
    m_laterN2K.reset();
    m_laterN183.reset();
}

CConnView* ui::MakeDetailsView(CNMEAConnDoc& document, QWidget* parent)
{
    return new CDetailedView(document, parent);
}
