// The command log's list: one row for every start of a command's task that carries the log's
// observer, one for each such command cancelled before it ran, and free rows added with AddLine.
// Results and errors of a run land on the row its own start added. New results scroll the list to
// its end until the user clicks in it, scrolls it or presses a navigation key; once the list loses
// the focus it follows again. Rows are picked whole, so picking one never scrolls the columns
// sideways. The log view (log_view.h) puts it in its tab and wires it to the connection.
#pragma once

#include "link/commands/command.h"
#include "ui/views/commandlog/log_file.h"
#include "ui/views/commandlog/log_model.h"

#include <boost/function.hpp>

#include <QPointer>
#include <QString>
#include <QTableView>

#include <string>

class Task;

class CLogList : public QTableView {
    Q_OBJECT

public:
    explicit CLogList(QWidget* parent = nullptr);

    // The task whose name a started run's row shows.
    void SetTask(const Task* task) { m_task = task; }

    // A free row: action, result and error texts (Windows-1252); it follows the scroll rule.
    void AddLine(const std::string& action, const std::string& result, const std::string& error);

    // A run of the task started: a row with the task's name; returns the row's id.
    LogRowId OnCommandStarted();
    void OnCommandSucceeded(LogRowId row);
    void OnCommandFailed(LogRowId row);
    void OnCommandAborted(LogRowId row);
    void OnCommandTimedOut(LogRowId row);
    void OnCommandError(LogRowId row, int code);
    // A command cancelled before it ran: a row of its own with the action and "Cancelled".
    void OnCommandCancelled(const std::string& action);
    // The port closed: with a log directory and connection-data logging on, the rows go to a file
    // named by the connection's title; then the list is emptied. False when that file could not
    // be written: the rows stay, and LastFailure says which file and why.
    bool SaveAndClear(const std::string& directory, bool logging, const QString& title);

    const CLogRows& Rows() const { return m_model.Rows(); }
    const CLogModel& Model() const { return m_model; }
    // True while new results scroll the list to its end.
    bool IsFollowing() const { return m_following; }
    // The path of the file the last port close wrote, empty when it wrote none.
    const std::string& LastFileWritten() const { return m_lastFile; }
    const LogFileFailure& LastFailure() const { return m_lastFailure; }

    // Brings the row into view vertically only; the columns stay where the user scrolled them.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The user took the list somewhere: it stops following until it loses the focus, which a
    // scroll bar's drag alone does not give it.
    void StopFollowing();
    LogRowId AddRow(const std::string& action, const std::string& result, const std::string& error);
    void SetResult(LogRowId row, const char* result);
    void ApplyScrollRule();

    CLogModel m_model;
    const Task* m_task = nullptr;
    bool m_following = true;
    std::string m_lastFile;
    LogFileFailure m_lastFailure;
};

// Writes one command's runs into a log list, or its cancellation when it never ran; owned by the
// command. A list that is gone by the time a task event fires is left alone.
class CLogViewTaskObserverWrapper : public TaskObserver {
public:
    explicit CLogViewTaskObserverWrapper(CLogList* list);

    void Attach(TaskEvents* events) override;
    void Detach(TaskEvents* events) override;
    void Cancelled(const Command& command) override;

private:
    QPointer<CLogList> m_list;
    LogRowId m_row = kNoLogRow;  // the row of the current run
    boost::function<int()> m_onStarted;
    boost::function<int()> m_onSucceeded;
    boost::function<int()> m_onFailed;
    boost::function<int()> m_onAborted;
    boost::function<int()> m_onTimedOut;
    boost::function<int(int)> m_onError;
};
