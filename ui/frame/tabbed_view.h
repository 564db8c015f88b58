// CTabbedView: one column of a connection frame, a tab per view. The tabs of the views that serve
// only some gateway families (ui/views/views.def) follow each operating-mode report and go when the
// port closes; a tab added again takes its own place among the column's tabs, so a port that closes
// and opens again leaves the tabs in the order they had.
//
// The tab the user brought to the front (a click on the tab bar, or whatever the user did that
// brought it forward) stays the column's choice while its tab is away: when the port's close takes
// it and a report brings it back, it comes to the front again, unless the user chose another tab in
// the meantime. The tabs' going and coming moves nothing forward by itself. The focus that was in a
// view the close took waits in the view in front, and goes back to the same control (by its object
// name, else the view's first) when that view comes back to the front, unless the user has moved it.
//
// A view built at its first need has its tab, with its label and in its place, from the start; its
// page stands in for it until the column is told that views are needed (OnViewsNeeded), which the
// column itself tells before any query of its views or pages and before a tab whose view is not
// built comes to the front. The view then takes the stand-in's place before anything paints it or
// hears of the tab's activation: currentChanged tells of the view itself, once.
#pragma once

#include "link/events/events.h"
#include "ui/views/view_kind.h"

#include "zcomms_api.h"

#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <functional>
#include <optional>
#include <vector>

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
    // A tab for a view of the kind at its place in the column's order, whose view is built by
    // BuildDeferredViews.
    void AddDeferredView(ui::ViewKind kind);
    // Every view of the column not built yet is built in its tab's place and initially updated;
    // the tab in front stays in front.
    void BuildDeferredViews();
    bool HasDeferredViews() const;
    // Called before the column's views are needed (see above); without one the column builds its
    // own deferred views.
    std::function<void()> OnViewsNeeded;

    // The tab `step` places on from the one in front, round from the last to the first, comes to the
    // front as the user's choice, and the focus goes into its view (FocusFrontView).
    void StepFront(int step);
    // The focus into the view in front: to the control in it that had the focus last, else to its
    // first control in the tab order (a scroll area holding a page of controls is none), else to
    // the view itself.
    void FocusFrontView();

    // Removes the tab of the view: its subscriptions end now, the widget is deleted later.
    void RemoveView(CConnView* view);
    CConnView* ActiveView() const;
    // The views of this column, in tab order.
    std::vector<CConnView*> TabViews() const;
    // The page of the tab: its view, built first when it was not yet.
    QWidget* widget(int index) const;
    QStringList TabLabels() const;

    int OnOperatingMode(OperatingMode_e mode);
    int OnPortClosed();
    // While the column adds or removes the family tabs, or brings the user's tab back: the tab in
    // front changes, but not by the user.
    bool Rearranging() const { return m_rearranging; }

private:
    void ViewsNeeded() const;
    // The kind of the tab's view, built or not.
    std::optional<ui::ViewKind> KindAt(int index) const;
    // Where a new tab of the kind goes among the column's tabs.
    int PlaceOf(ui::ViewKind kind) const;
    void EnsureView(ui::ViewKind kind);
    void DropView(ui::ViewKind kind);
    // The user's tab to the front again, when it is there and another one is in front.
    void BringBackUsersFront();
    // The focus back to the control it had in a view the port's close took, now back in front.
    void GiveBackTakenFocus();

    const ui::Column m_column;
    CNMEAConnDoc& m_document;
    ScopedConnections m_subscriptions;
    QMetaObject::Connection m_barChanged;
    std::optional<ui::ViewKind> m_usersFront;
    // The focus a port's close took with a view: the view's kind, the control's object name, and
    // where the focus waits.
    struct TakenFocus {
        ui::ViewKind kind;
        QString control;
        QPointer<QWidget> waitsIn;
    };
    std::optional<TakenFocus> m_takenFocus;
    bool m_rearranging = false;
};
