// The "Details" tab of a connection: the decode tree (detail_tree.h) of the entry the data view
// asks for, kept up to date from the connection's message stores and cleared when a store is
// emptied or the port closes.
#pragma once

#include "ui/views/conn_view.h"
#include "ui/views/detail/detail_tree.h"

class CDetailedView final : public CConnView {
public:
    explicit CDetailedView(CNMEAConnDoc& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;

    // Shows the entry of that store; nothing for a negative index or the entry already shown.
    void ShowN2KMessage(const N2KMsg_s& msg, int index) { m_tree->ShowN2KMessage(msg, index); }
    void ShowN183Message(const N183Msg_s& msg, int index) { m_tree->ShowN183Message(msg, index); }
    // Nothing shown.
    void Clear() { m_tree->OnClear(); }

    DetailStore_e ShownStore() const { return m_tree->ShownStore(); }
    int ShownIndex() const { return m_tree->ShownIndex(); }
    CDetailTree& Tree() const { return *m_tree; }

private:
    CDetailTree* m_tree;
};
