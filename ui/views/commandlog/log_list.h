// The command log's list: shows a connection's command log (ui/document/command_log.h). New results
// scroll the list to its end until the user clicks in it, scrolls it or presses a navigation key;
// once the list loses the focus it follows again. The keys that bring the focus to the list while
// it follows find its keyboard row in view: the row they left, where that is still in sight, else
// the newest row, highlighted, and the list goes on following. Rows are picked whole, so picking
// one never scrolls the columns sideways. The log view (log_view.h) puts it in its tab.
#pragma once

#include "link/events/events.h"
#include "ui/document/command_log.h"
#include "ui/views/focus_frame.h"

#include <QTableView>

class CLogList : public ui::CFocusShown<QTableView> {
    Q_OBJECT

public:
    // A list showing the given log, which outlives it.
    explicit CLogList(CCommandLog& log, QWidget* parent = nullptr);

    CCommandLog& Log() const { return *m_log; }

    // True while new results scroll the list to its end.
    bool IsFollowing() const { return m_following; }

    // Brings the row into view vertically only; the columns stay where the user scrolled them.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The user took the list somewhere: it stops following until it loses the focus, which a
    // scroll bar's drag alone does not give it.
    void StopFollowing();
    void ApplyScrollRule();
    // The newest row highlighted, the keyboard's row with it, without stopping the follow.
    void HighlightNewestRow();
    bool IsRowInView(int row) const;

    CCommandLog* m_log;
    bool m_following = true;
    bool m_highlightingItself = false;
    ScopedConnections m_subscriptions;
};
