// CNMEAConnFrame: the window of one connection inside the main window's MDI area. It owns its
// document; its client is a splitter of two tabbed columns, each with the tabs of its views in the
// order of the views' table (ui/views/views.def): "Data View", "Network View", "Hardware Config" on
// the left, "Details", "Properties", "Log" on the right. When the user opens the highlighted
// message or the shown device (conn_selection.h), the frame brings the tab that shows it to the
// front. Closing the frame closes its document (the port first), then destroys the views, then the
// document.
//
// The views marked AtNeed in views.def have their tabs from the start but are built only at the
// first need of any of them, all together, each in its own tab's place: any query of the views
// (Views, FindView, a column's TabViews, ActiveView or widget), a tab of one of them brought to the
// front by any means (before it paints and before currentChanged tells of it), the document about
// to open its port or to give a logged command the command log's observer (ViewsWanted), and the
// first fire of any event those views follow that can come while they are not built: a note, the
// bus model's devices, the port closing, the shown device, a stored NMEA 2000 message. From then on
// every view follows the connection as if it had been built with the frame.
#pragma once

#include "ui/frame/split_sizer.h"
#include "link/events/events.h"
#include "ui/views/view_kind.h"

#include <QMdiSubWindow>

#include <memory>
#include <vector>

class CConnView;
class CMainFrame;
class CNMEAConnDoc;
class CTabbedView;
class QSplitter;

namespace ui {
class FrameHost;
}

class CNMEAConnFrame final : public QMdiSubWindow {
public:
    CNMEAConnFrame(ui::FrameHost& app, std::unique_ptr<CNMEAConnDoc> document, QWidget* parent = nullptr);
    ~CNMEAConnFrame() override;

    CNMEAConnDoc& GetDocument() const { return *m_document; }
    CTabbedView& Pane(ui::Column column) const;
    // The views in their tabs: the left column's, then the right column's.
    std::vector<CConnView*> Views() const;
    CConnView* FindView(ui::ViewKind kind) const;
    template <class T>
    T* FindView() const
    {
        for (CConnView* view : Views())
            if (T* found = dynamic_cast<T*>(view))
                return found;
        return nullptr;
    }
    QSplitter& Splitter() const { return *m_splitter; }

    // View > Refresh: the left column's active view only.
    void OnViewRefresh();
    // F6: the keyboard focus goes round the left column, the right column (each into its view in
    // front) and the main window's port box while it is shown; Shift+F6 the other way round. From
    // anywhere else either goes to the left column.
    void OnNextPane() { StepPane(1); }
    void OnPrevPane() { StepPane(-1); }
    // Ctrl+PgDn and Ctrl+PgUp (or Ctrl+Tab and Ctrl+Shift+Tab): the next or the previous tab of the
    // column that has the focus comes to the front, with the focus in its view; nothing while
    // neither column has the focus.
    void OnNextTab() { StepTab(1); }
    void OnPrevTab() { StepTab(-1); }
    // Ctrl+F4 or Ctrl+W: the frame closes as its close button closes it, asking what that asks.
    void OnCloseWindow() { close(); }

    // Closed or being destroyed: no longer a connection to activate.
    bool IsClosing() const { return m_documentClosed; }

    // The main frame's active connection changes (deactivation of the old one comes first).
    void OnMDIActivate(bool activating);

    // The left column's width as the session keeps it, and the width of the client it shares with
    // the right column and the bar.
    int SplitWidth() const;
    int SplitClientWidth() const;
    // Restores the left column's width, in proportion to the client width it was saved in when that
    // is known (greater than 0); otherwise it is applied from the next size on, and taken as the
    // split's proportion once the frame is wide enough to hold it.
    void RestoreSplit(int leftWidth, int clientWidth = 0);
    // The frame's geometry when it was last neither maximised nor minimised; a maximised
    // subwindow keeps none of its own. Its current geometry while it never was.
    QRect NormalGeometry() const;
    // Places the frame there while it is neither maximised nor minimised, and takes it as the
    // normal geometry in any case (a frame not shown yet notes no geometry of its own).
    void SetNormalGeometry(const QRect& geometry);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void NoteNormalGeometry();
    void ShowCloseKeysInWindowMenu();
    void OnCreateClient();
    // Connects the needs (above) at which the views not yet built are built.
    void FollowViewsNeeds();
    // Builds every view not yet built; nothing once they all are.
    void BuildViews() const;
    // The least width of a shown column: what its tabs and its views need.
    int MinColumnWidth(ui::Column column) const;
    void ApplySplit(int leftWidth);
    void ApplySizer();
    void StepPane(int step);
    void StepTab(int step);
    void OnLeftViewActivated();
    // A double-clicked sentence brings Details forward; a double-clicked NMEA 2000 message brings
    // forward whichever of Details and Properties is behind.
    void OnMessageOpened();
    void BringToFront(CConnView& view);
    bool IsInFront(CConnView& view) const;
    // The main frame while this is its active connection, else null.
    CMainFrame* ActiveMainFrame() const;
    void CloseDocument();

    ui::FrameHost& m_app;
    std::unique_ptr<CNMEAConnDoc> m_document;
    QSplitter* m_splitter = nullptr;
    CTabbedView* m_left = nullptr;
    CTabbedView* m_right = nullptr;
    ui::SplitSizer m_sizer;
    bool m_bFirstShow = true;
    QRect m_normalGeometry;
    bool m_documentClosed = false;
    bool m_active = false;
    ScopedConnections m_subscriptions;
    // The needs at which the views not yet built are built; empty once they are. Building them is
    // no change a caller of the queries can see.
    mutable ScopedConnections m_viewNeeds;
};
