// The decode tree of the "Details" tab: one message-store entry decoded field by field, the
// decode's first line as the root and every further line a child of the root. Each newer message
// of that entry re-decodes it in place: changed texts are rewritten, lines a longer decode adds
// are appended and lines a shorter one no longer reaches are removed, so the user's expansion and
// scroll position stay. Every line shows whole: the column is as wide as the widest line, and a
// line wider than the view scrolls sideways. The detailed view (detail_view.h) feeds it from the
// connection.
#pragma once

#include "zcomms_messages.h"
#include "ui/views/detail/detail_decode.h"
#include "ui/views/focus_frame.h"

#include <QTreeWidget>

#include <vector>

class CDetailTree : public ui::CFocusShown<QTreeWidget>, private IDecodeTreeSink {
    Q_OBJECT

public:
    explicit CDetailTree(QWidget* parent = nullptr);

    // Shows the entry (nothing for a negative index or the entry already shown).
    void ShowN2KMessage(const N2KMsg_s& msg, int index);
    void ShowN183Message(const N183Msg_s& msg, int index);

    // A newer message of an entry: the tree refreshes when it is the entry shown.
    void OnN2KEntryUpdated(const N2KMsg_s& msg, int index);
    void OnN183EntryUpdated(const N183Msg_s& msg, int index);
    // Nothing shown, no items.
    void OnClear();

    DetailStore_e ShownStore() const { return m_decode.ShownStore(); }
    int ShownIndex() const { return m_decode.ShownIndex(); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void AfterShow(CDetailDecode::Shown_e shown);
    // What the line needs to show whole: its text, its margins and its indentation.
    int LineWidth(const QTreeWidgetItem& item) const;
    void MeasureAll();
    // The column follows the widest line, resized only when that width changes.
    void FitColumn();

    void DeleteAllItems() override;
    void InsertRootItem(std::string_view text) override;
    void InsertChildOfRoot(std::string_view text) override;
    void SetItemText(size_t item, std::string_view text) override;
    void DeleteItemsFrom(size_t first) override;

    CDetailDecode m_decode;
    std::vector<QTreeWidgetItem*> m_items;  // item k shows line k; item 0 is the root
    std::vector<int> m_widths;              // LineWidth of item k
    int m_columnWidth = -1;
};
