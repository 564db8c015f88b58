// The "Log" tab of a connection: one row for every start of a command's task that carries the
// log's observer, and free rows other views add with AddLine. When the connection's port closes
// the rows are written to a file (while connection-data logging is on and a log directory is
// set), then the list is emptied.
//
// To log a command, push `std::make_unique<CLogViewTaskObserverWrapper>(logView)` into its
// m_observers before submitting it. Each run of the command then writes its result and error
// on the row its own start added, whatever rows were added since.
#pragma once

#include "link/commands/command.h"
#include "link/events/events.h"
#include "ui/views/commandlog/log_model.h"

#include <boost/function.hpp>

#include <QPointer>
#include <QString>
#include <QTableView>

#include <functional>
#include <string>

class Task;
struct PortEvents;

// What the log needs of its connection; the document fills it in.
struct sLogViewSource {
    const Task* task = nullptr;  // names the run that starts
    PortEvents* portEvents = nullptr;
    std::function<bool()> isLogging;            // connection-data logging is on
    std::function<std::string()> logDirectory;  // the application's; empty for none
    std::function<QString()> title;             // the document's title
};

class CLogView : public QTableView {
    Q_OBJECT

public:
    explicit CLogView(QWidget* parent = nullptr);
    ~CLogView() override;

    // Starts listening to the connection's port; once, before the first row.
    void Connect(const sLogViewSource& source);

    // A free row: action, result and error texts (Windows-1252); it follows the scroll rule.
    void AddLine(const std::string& action, const std::string& result, const std::string& error);

    // A run of a task started: a row with the task's name; returns the row's id.
    LogRowId OnCommandStarted();
    void OnCommandSucceeded(LogRowId row);
    void OnCommandFailed(LogRowId row);
    void OnCommandAborted(LogRowId row);
    void OnCommandTimedOut(LogRowId row);
    void OnCommandError(LogRowId row, int code);
    // Writes the file when logging, then empties the list.
    int OnPortClosed();

    const CLogRows& Rows() const { return m_model.Rows(); }
    const CLogModel& Model() const { return m_model; }
    // True while new results scroll the list to its end.
    bool IsFollowing() const { return m_following; }
    // The path of the last file written, empty when none was.
    const std::string& LastFileWritten() const { return m_lastFile; }
    // Width of the column by its header and texts, as a double click on its divider sets it.
    int FittedColumnWidth(int column) const;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    LogRowId AddRow(const std::string& action, const std::string& result, const std::string& error);
    void SetResult(LogRowId row, const char* result);
    void ApplyScrollRule();

    CLogModel m_model;
    sLogViewSource m_source;
    bool m_following = true;
    std::string m_lastFile;
    boost::function<int()> m_onPortClosed;
};

// Writes one command's runs into a log view; owned by the command. A view that is gone by the
// time a task event fires is left alone.
class CLogViewTaskObserverWrapper : public TaskObserver {
public:
    explicit CLogViewTaskObserverWrapper(CLogView* view);

    void Attach(TaskEvents* events) override;
    void Detach(TaskEvents* events) override;

private:
    QPointer<CLogView> m_view;
    LogRowId m_row = kNoLogRow;  // the row of the current run
    boost::function<int()> m_onStarted;
    boost::function<int()> m_onSucceeded;
    boost::function<int()> m_onFailed;
    boost::function<int()> m_onAborted;
    boost::function<int()> m_onTimedOut;
    boost::function<int(int)> m_onError;
};
