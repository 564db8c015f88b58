// The command log's list: shows a connection's command log (ui/document/command_log.h). New results
// scroll the list to its end until the user clicks in it, scrolls it or presses a navigation key;
// once the list loses the focus it follows again. Rows are picked whole, so picking one never
// scrolls the columns sideways. The log view (log_view.h) puts it in its tab.
#pragma once

#include "link/events/events.h"
#include "ui/document/command_log.h"

#include <QString>
#include <QTableView>

#include <memory>
#include <string>

class Task;

class CLogList : public QTableView {
    Q_OBJECT

public:
    // A list of a log of its own.
    explicit CLogList(QWidget* parent = nullptr);
    // A list showing the given log, which outlives it.
    explicit CLogList(CCommandLog& log, QWidget* parent = nullptr);

    CCommandLog& Log() const { return *m_log; }

    // What the log does, for the list's own log.
    void SetTask(const Task* task) { m_log->SetTask(task); }
    void AddLine(const std::string& action, const std::string& result, const std::string& error)
    {
        m_log->AddLine(action, result, error);
    }
    LogRowId OnCommandStarted() { return m_log->OnCommandStarted(); }
    void OnCommandSucceeded(LogRowId row) { m_log->OnCommandSucceeded(row); }
    void OnCommandFailed(LogRowId row) { m_log->OnCommandFailed(row); }
    void OnCommandAborted(LogRowId row) { m_log->OnCommandAborted(row); }
    void OnCommandTimedOut(LogRowId row) { m_log->OnCommandTimedOut(row); }
    void OnCommandError(LogRowId row, int code) { m_log->OnCommandError(row, code); }
    void OnCommandCancelled(const std::string& action) { m_log->OnCommandCancelled(action); }
    bool SaveAndClear(const std::string& directory, bool logging, const QString& title)
    {
        return m_log->SaveAndClear(directory, logging, title);
    }

    const CLogRows& Rows() const { return m_log->Rows(); }
    const CLogModel& Model() const { return m_log->Model(); }
    // True while new results scroll the list to its end.
    bool IsFollowing() const { return m_following; }
    const std::string& LastFileWritten() const { return m_log->LastFileWritten(); }
    const LogFileFailure& LastFailure() const { return m_log->LastFailure(); }

    // Brings the row into view vertically only; the columns stay where the user scrolled them.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Shows ownLog when there is one, else log.
    CLogList(std::unique_ptr<CCommandLog> ownLog, CCommandLog* log, QWidget* parent);

    // The user took the list somewhere: it stops following until it loses the focus, which a
    // scroll bar's drag alone does not give it.
    void StopFollowing();
    void ApplyScrollRule();

    // Declared first, so the log outlives the subscriptions to it.
    std::unique_ptr<CCommandLog> m_ownLog;
    CCommandLog* m_log;
    bool m_following = true;
    ScopedConnections m_subscriptions;
};
