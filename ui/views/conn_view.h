// The base of every view of a connection. The connection frame creates the views through
// CreateView (view_kind.h), puts each in its tab, then calls OnInitialUpdate; the view asks and
// acts through its document's interface (conn_doc.h: the port, the gateway, the commands, the
// stores and the bus model to show) and follows its events (GetDocument().Events(), the stores')
// with Listen, which ties each subscription to the view.
//
// When a tab is removed (port closed, another gateway family), the frame calls Detach: every
// subscription ends at once, while the widget itself is
// deleted later, so a view whose own handler closed the port is never destroyed under it.
#pragma once

#include "link/commands/command.h"
#include "link/events/events.h"
#include "ui/views/view_kind.h"

#include <QWidget>

#include <memory>
#include <utility>

class CNMEAConnDoc;

class CConnView : public QWidget {
public:
    CConnView(ui::ViewKind kind, CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CConnView() override;
    CConnView(const CConnView&) = delete;
    CConnView& operator=(const CConnView&) = delete;

    ui::ViewKind Kind() const { return m_kind; }
    CNMEAConnDoc& GetDocument() const { return m_document; }

    // Once the view sits in its tab: at the frame's creation, or when its tab is added again inside
    // an operating-mode report, whose fire then reaches the handlers connected here.
    virtual void OnInitialUpdate() {}
    // View > Refresh; asked of the left column's active view only.
    virtual void Refresh() {}
    // Ends every subscription; the frame then deletes the widget later. Safe to call twice.
    void Detach();
    // Called once by Detach, after the subscriptions have ended: a view lets go here of what it
    // holds of the document (the command log view its shown log). What runs on a view's own
    // (a timer, a watchdog, a command's observer) may still call it until it is deleted: such a
    // handler checks IsDetached() and then does nothing.
    virtual void OnDetach() {}
    bool IsDetached() const { return m_detached; }

protected:
    // Connects the handler to the event until Detach or destruction. A handler may be connected
    // while the event fires; it is then called in that same fire.
    template <class R, class... A, class F>
    void Listen(TEvent<R(A...)>& event, F&& handler)
    {
        m_subscriptions.Connect(event, std::forward<F>(handler));
    }
    void StopListening() { m_subscriptions.DisconnectAll(); }

private:
    const ui::ViewKind m_kind;
    CNMEAConnDoc& m_document;
    ScopedConnections m_subscriptions;
    bool m_detached = false;
};
