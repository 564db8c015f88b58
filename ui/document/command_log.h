// A connection's command log: one row for every start of a command's task that carries the log's
// observer, one for each such command cancelled before it ran, and free rows added with AddLine.
// Results and errors of a run land on the row its own start added. The document owns it and gives
// logged commands its observer while a view shows it; the log list (ui/views/commandlog) shows it.
#pragma once

#include "link/commands/command.h"
#include "link/events/events.h"
#include "ui/document/log_file.h"
#include "ui/document/log_model.h"

#include <boost/function.hpp>

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>

class Task;

class CCommandLog final : public QObject {
public:
    explicit CCommandLog(QObject* parent = nullptr);

    // The task whose name a started run's row shows.
    void SetTask(const Task* task) { m_task = task; }

    // A free row: action, result and error texts (Windows-1252).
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
    // named by the connection's title; then the log is emptied. False when that file could not be
    // written: the rows stay, and LastFailure says which file and why.
    bool SaveAndClear(const std::string& directory, bool logging, const QString& title);
    // The rows go to a file in that folder, named as above, and the log is emptied; false when the
    // file could not be written: the rows stay, and LastFailure says which file and why.
    bool WriteAndClear(const std::string& directory, const QString& title);

    const CLogRows& Rows() const { return m_model.Rows(); }
    CLogModel& Model() { return m_model; }
    const CLogModel& Model() const { return m_model; }
    // The path of the file the last port close wrote, empty when it wrote none.
    const std::string& LastFileWritten() const { return m_lastFile; }
    const LogFileFailure& LastFailure() const { return m_lastFailure; }

    // Whether a view shows the log; only then are commands given its observer.
    void SetShown(bool shown) { m_shown = shown; }
    bool IsShown() const { return m_shown; }
    // An observer writing one command's runs here, or null while no view shows the log.
    std::unique_ptr<TaskObserver> MakeObserver();

    // A free row, a result or an error was written: a list showing the log follows it to its end.
    TEvent0<int> Written;
    // The log was emptied.
    TEvent0<int> Cleared;

private:
    LogRowId AddRow(const std::string& action, const std::string& result, const std::string& error);
    void SetResult(LogRowId row, const char* result);

    CLogModel m_model;
    const Task* m_task = nullptr;
    std::string m_lastFile;
    LogFileFailure m_lastFailure;
    bool m_shown = false;
};

// Writes one command's runs into a command log, or its cancellation when it never ran; owned by
// the command. A log that is gone by the time a task event fires is left alone.
class CCommandLogObserver final : public TaskObserver {
public:
    explicit CCommandLogObserver(CCommandLog* log);

    void Attach(TaskEvents* events) override;
    void Detach(TaskEvents* events) override;
    void Cancelled(const Command& command) override;

private:
    QPointer<CCommandLog> m_log;
    LogRowId m_row = kNoLogRow;  // the row of the current run
    boost::function<int()> m_onStarted;
    boost::function<int()> m_onSucceeded;
    boost::function<int()> m_onFailed;
    boost::function<int()> m_onAborted;
    boost::function<int()> m_onTimedOut;
    boost::function<int(int)> m_onError;
};
