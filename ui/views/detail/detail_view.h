// The "Details" tab of a connection: the decode tree (detail_tree.h) of the message the
// connection's selection highlights (conn_selection.h), or nothing, kept up to date from the
// connection's message stores and cleared when a store is emptied or the port closes. Of several
// messages of the shown entry handled in one batch, only the last is decoded, once the batch has
// been handled: the tree shows the same when it is painted.
#pragma once

#include "ui/views/conn_view.h"
#include "ui/views/detail/detail_tree.h"

#include <optional>
#include <utility>

class CDetailedView final : public CConnView {
public:
    explicit CDetailedView(CNMEAConnDoc& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;

    // Shows the entry of that store; nothing for a negative index or the entry already shown.
    void ShowN2KMessage(const N2KMsg_s& msg, int index)
    {
        DropLater();
        m_tree->ShowN2KMessage(msg, index);
    }
    void ShowN183Message(const N183Msg_s& msg, int index)
    {
        DropLater();
        m_tree->ShowN183Message(msg, index);
    }
    // Nothing shown.
    void Clear()
    {
        DropLater();
        m_tree->OnClear();
    }

    DetailStore_e ShownStore() const { return m_tree->ShownStore(); }
    int ShownIndex() const { return m_tree->ShownIndex(); }
    CDetailTree& Tree() const { return *m_tree; }

private:
    void FollowSelection();
    void RefreshLater();
    void DropLater();

    CDetailTree* m_tree;
    // The latest message of the shown entry, waiting for the end of its batch.
    std::optional<std::pair<N2KMsg_s, int>> m_laterN2K;
    std::optional<std::pair<N183Msg_s, int>> m_laterN183;
};
