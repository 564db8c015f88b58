// CTabbedView: one column of a connection frame, a tab per view. The tabs that depend on the
// gateway family follow each operating-mode report ("Network View", "Hardware Config" and
// "Properties" for family 2; "Hardware Config" for family 1) and go when the port closes; a tab
// added again goes to the end of its column. A view behind a tab may be made only when it is first
// needed: when its tab comes to the front, when the column's views are listed, or when the port
// opens, before anything of the gateway can reach it.
#pragma once

#include "link/events/events.h"
#include "ui/views/view_kind.h"

#include "zcomms_api.h"

#include <QTabWidget>

#include <map>
#include <vector>

class CConnView;
class CNMEAConnDoc;

class CTabbedView final : public QTabWidget {
public:
    CTabbedView(ui::Column column, CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CTabbedView() override;

    ui::Column GetColumn() const { return m_column; }

    // Subscribes to the document's operating-mode reports, port opens and port closes.
    void OnInitialUpdate();
    // A new view of the kind in a tab at the end, initially updated; returns it.
    CConnView* AddView(ui::ViewKind kind);
    // A tab at the end for a view of the kind made when first needed.
    void AddViewWhenNeeded(ui::ViewKind kind);
    // Removes the tab of the view: its subscriptions end now, the widget is deleted later.
    void RemoveView(CConnView* view);
    CConnView* ActiveView() const;
    // The views of this column, in tab order; any not made yet are made.
    std::vector<CConnView*> TabViews() const;
    // Whether every tab holds its view.
    bool AllViewsMade() const { return m_waiting.empty(); }
    QStringList TabLabels() const;

    int OnOperatingMode(OperatingMode_e mode);
    int OnPortClosed();

private:
    void EnsureView(ui::ViewKind kind);
    void DropView(ui::ViewKind kind);
    // Puts the view in the place of the tab's stand-in; the front tab stays in front.
    void MakeView(int index);
    void MakeAllViews();

    const ui::Column m_column;
    CNMEAConnDoc& m_document;
    ScopedConnections m_subscriptions;
    // The stand-ins of the tabs whose views are not made yet, with the kind each stands for.
    std::map<QWidget*, ui::ViewKind> m_waiting;
};
