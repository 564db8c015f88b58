// CTabbedView: one column of a connection frame, a tab per view. The tabs of the views that serve
// only some gateway families (ui/views/views.def) follow each operating-mode report and go when the
// port closes; a tab added again takes its own place among the column's tabs, so a port that closes
// and opens again leaves the tabs in the order they had.
#pragma once

#include "link/events/events.h"
#include "ui/views/view_kind.h"

#include "zcomms_api.h"

#include <QTabWidget>

class CConnView;
class CNMEAConnDoc;

class CTabbedView final : public QTabWidget {
public:
    CTabbedView(ui::Column column, CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CTabbedView() override;

    ui::Column GetColumn() const { return m_column; }

    // Subscribes to the document's operating-mode reports and port closes.
    void OnInitialUpdate();
    // A new view of the kind in a tab at its place in the column's order, initially updated;
    // returns it.
    CConnView* AddView(ui::ViewKind kind);
    // Removes the tab of the view: its subscriptions end now, the widget is deleted later.
    void RemoveView(CConnView* view);
    CConnView* ActiveView() const;
    // The views of this column, in tab order.
    std::vector<CConnView*> TabViews() const;
    QStringList TabLabels() const;

    int OnOperatingMode(OperatingMode_e mode);
    int OnPortClosed();

private:
    void EnsureView(ui::ViewKind kind);
    void DropView(ui::ViewKind kind);

    const ui::Column m_column;
    CNMEAConnDoc& m_document;
    ScopedConnections m_subscriptions;
};
