/*
 * Fills a command log's model from a command's task events and empties it into a file when the
 * port closes. CCommandLogObserver holds one callback per task event, which Attach connects and
 * Detach disconnects. Started adds a row and remembers its id, and each later result or error goes
 * into that row through the log. A row write fires Written only when the model reports the cell
 * was set; emptying the log fires Cleared. SaveAndClear decides whether a file is written first,
 * and WriteAndClear keeps the rows when the file fails.
 */
#include "ui/document/command_log.h"

#include "link/app/error_texts.h"
#include "link/commands/controller.h"
#include "platform/local_clock.h"
#include "platform/utc_clock.h"
#include "ui/document/log_file.h"
#include "ui/document/log_name.h"

#include <QFile>

namespace {

// The row's time column holds the local hour, minute and second at the moment the row is added.
std::string LocalTimeText()
{
    const platform::LocalTime now = platform::LocalNow();
    return FormatLogTime(now.hour, now.minute, now.second);
}

}  // namespace

CCommandLog::CCommandLog(QObject* parent) : QObject(parent) {}

LogRowId CCommandLog::AddRow(const std::string& action, const std::string& result, const std::string& error)
{
    return m_model.Add(LocalTimeText(), action, result, error);
}

void CCommandLog::AddLine(const std::string& action, const std::string& result, const std::string& error)
{
    AddRow(action, result, error);
    Written.Fire();
}

LogRowId CCommandLog::OnCommandStarted()
{
    // A started run's row fires no Written; only its result or error does. With no task set, the
    // action text is empty.
    return AddRow(m_task ? m_task->GetName() : std::string(), {}, {});
}

void CCommandLog::SetResult(LogRowId row, const char* result)
{
    // Written fires only when SetCell returns zero or more; a negative result leaves the list
    // where it is.
    if (m_model.SetCell(row, LogColumnResult, result) >= 0)
        Written.Fire();
}

void CCommandLog::OnCommandSucceeded(LogRowId row)
{
    SetResult(row, kLogResultPassed);
}

void CCommandLog::OnCommandFailed(LogRowId row)
{
    SetResult(row, kLogResultFailed);
}

void CCommandLog::OnCommandAborted(LogRowId row)
{
    SetResult(row, kLogResultInvalid);
}

void CCommandLog::OnCommandTimedOut(LogRowId row)
{
    SetResult(row, kLogResultTimeout);
}

void CCommandLog::OnCommandError(LogRowId row, int code)
{
    if (m_model.SetCell(row, LogColumnError, FormatErrorCode(code)) >= 0)
        Written.Fire();
}

void CCommandLog::OnCommandCancelled(const std::string& action)
{
    AddLine(action, kLogResultCancelled, {});
}

bool CCommandLog::SaveAndClear(const std::string& directory, bool logging, const QString& title)
{
    // Without a directory, or with logging off, the rows are dropped and no file is written. The
    // last file and failure are reset, so LastFileWritten reads empty, and the call reports
    // success.
    if (!directory.empty() && logging)
        return WriteAndClear(directory, title);
    m_lastFile.clear();
    m_lastFailure = {};
    m_model.Clear();
    Cleared.Fire();
    return true;
}

bool CCommandLog::WriteAndClear(const std::string& directory, const QString& title)
{
    // Reset first, so LastFailure holds only what this write reports.
    m_lastFailure = {};
    // The file name comes from the title, encoded for the file system, and the current UTC time
    // goes along with the rows.
    m_lastFile = WriteCommandLogFile(directory, QFile::encodeName(ui::LogBaseName(title)).toStdString(),
                                     platform::UtcNow(), m_model.Rows(), &m_lastFailure);
    // An empty path means the write failed. The rows stay and Cleared does not fire, so a later
    // save can try again.
    if (m_lastFile.empty())
        return false;
    m_model.Clear();
    Cleared.Fire();
    return true;
}

std::unique_ptr<TaskObserver> CCommandLog::MakeObserver()
{
    // While no view shows the log, commands get no observer and their runs leave no row.
    if (!m_shown)
        return nullptr;
    return std::make_unique<CCommandLogObserver>(this);
}

// Each callback returns 0 and checks m_log first; QPointer becomes null once the log is destroyed,
// so events after that change nothing. Each start overwrites m_row, so results go to the row of
// the latest run.
CCommandLogObserver::CCommandLogObserver(CCommandLog* log)
    : m_log(log),
      m_onStarted([this] {
          m_row = m_log ? m_log->OnCommandStarted() : kNoLogRow;
          return 0;
      }),
      m_onSucceeded([this] {
          if (m_log)
              m_log->OnCommandSucceeded(m_row);
          return 0;
      }),
      m_onFailed([this] {
          if (m_log)
              m_log->OnCommandFailed(m_row);
          return 0;
      }),
      m_onAborted([this] {
          if (m_log)
              m_log->OnCommandAborted(m_row);
          return 0;
      }),
      m_onTimedOut([this] {
          if (m_log)
              m_log->OnCommandTimedOut(m_row);
          return 0;
      }),
      m_onError([this](int code) {
          if (m_log)
              m_log->OnCommandError(m_row, code);
          return 0;
      })
{
}

// The callbacks are connected by address, so the observer must stay alive until Detach has run.
void CCommandLogObserver::Attach(TaskEvents* events)
{
    events->Started.Connect(&m_onStarted);
    events->Succeeded.Connect(&m_onSucceeded);
    events->Failed.Connect(&m_onFailed);
    events->Aborted.Connect(&m_onAborted);
    events->TimedOut.Connect(&m_onTimedOut);
    events->Error.Connect(&m_onError);
}

void CCommandLogObserver::Detach(TaskEvents* events)
{
    events->Started.Disconnect(&m_onStarted);
    events->Succeeded.Disconnect(&m_onSucceeded);
    events->Failed.Disconnect(&m_onFailed);
    events->Aborted.Disconnect(&m_onAborted);
    events->TimedOut.Disconnect(&m_onTimedOut);
    events->Error.Disconnect(&m_onError);
}

// A cancellation adds a row of its own, since the command never started and so has no row.
void CCommandLogObserver::Cancelled(const Command& command)
{
    if (m_log)
        m_log->OnCommandCancelled(command.TaskName());
}
