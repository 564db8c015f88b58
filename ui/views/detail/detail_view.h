// The "Details" tab: the entry the data view asks for, decoded field by field as a tree whose
// root is the decode's first line and every further line a child of the root. Each newer message
// of that entry re-decodes it in place: changed texts are rewritten, lines a longer decode adds
// are appended and lines a shorter one no longer reaches are removed, so the user's expansion and
// scroll position stay. Emptying a message store or closing the port clears it.
#pragma once

#include "link/model/stock.h"
#include "ui/views/detail/detail_decode.h"

#include <boost/function.hpp>

#include <QTreeWidget>

#include <vector>

struct PortEvents;

// What the view listens to; the document fills it in.
struct sDetailViewSource {
    N2KStock* n2kStock = nullptr;
    N183Stock* n183Stock = nullptr;
    PortEvents* portEvents = nullptr;
};

class CDetailedView : public QTreeWidget, private IDecodeTreeSink {
    Q_OBJECT

public:
    explicit CDetailedView(QWidget* parent = nullptr);
    ~CDetailedView() override;

    // Starts listening to the stores and the port; once.
    void Connect(const sDetailViewSource& source);

    // Shows the entry (nothing for a negative index or the entry already shown).
    void ShowN2KMessage(const N2KMsg_s& msg, int index);
    void ShowN183Message(const N183Msg_s& msg, int index);

    int OnN2KEntryUpdated(const N2KMsg_s& msg, int index);
    int OnN183EntryUpdated(const N183Msg_s& msg, int index);
    int OnClear();

    DetailStore_e ShownStore() const { return m_decode.ShownStore(); }
    int ShownIndex() const { return m_decode.ShownIndex(); }

private:
    void Disconnect();
    void AfterShow(CDetailDecode::Shown_e shown);

    void DeleteAllItems() override;
    void InsertRootItem(std::string_view text) override;
    void InsertChildOfRoot(std::string_view text) override;
    void SetItemText(size_t item, std::string_view text) override;
    void DeleteItemsFrom(size_t first) override;

    CDetailDecode m_decode;
    std::vector<QTreeWidgetItem*> m_items;  // item k shows line k; item 0 is the root
    sDetailViewSource m_source;
    boost::function<int(const N2KMsg_s&, int)> m_onN2KUpdated;
    boost::function<int(const N183Msg_s&, int)> m_onN183Updated;
    boost::function<int()> m_onPortClosed;
    boost::function<int()> m_onStoreCleared;
};
