/*
 * Keeps the state that decides what becomes of command-log rows at a port close, and builds the
 * words that tell the user. The document calls PortClosed first, and Written after a successful
 * write. When the log folder refuses the file, it calls LogFolderRefused. For KeepElsewhere it
 * calls TellsLogFailure, TriesDocumentsFolder and the text methods in turn, then KeptElsewhere.
 * The message grows in why: each refusal appends or replaces a clause, and the text methods add
 * its ending.
 */
#include "ui/document/command_log_save_policy.h"

#include <utility>

void CCommandLogSavePolicy::LogStarted()
{
    m_state.logEnded.reset();
}

void CCommandLogSavePolicy::LogEnded(const QString& why, bool newerLogRuns)
{
    if (!newerLogRuns)
        m_state.logEnded = why;
}

void CCommandLogSavePolicy::ConnectionClosing()
{
    m_state.closing = true;
}

CCommandLogSavePolicy::Step CCommandLogSavePolicy::PortClosed(bool logging, bool hasRows)
{
    // The ended log is taken and cleared at every port close, so its news counts for one close
    // only.
    const std::optional<QString> ended = std::exchange(m_state.logEnded, std::nullopt);
    // Example: logging stopped on a write failure, so logging is now off, and rows exist; the rows
    // go elsewhere instead of being dropped. With no rows, or with logging on again, the rule
    // below applies.
    if (ended && !logging && hasRows) {
        // Logging went off with the log's failure, not by the user's choice.
        m_state.errand = Errand::LogEnded;
        m_state.why = *ended;
        return Step::KeepElsewhere;
    }
    m_state.errand = Errand::None;
    m_state.why.clear();
    // Rows that a failed write left in the list are written at this close even with logging off.
    // Otherwise, logging off drops them.
    return logging || m_state.unwritten ? Step::WriteToLogFolder : Step::Drop;
}

void CCommandLogSavePolicy::Written()
{
    m_state.unwritten = false;
}

CCommandLogSavePolicy::Step CCommandLogSavePolicy::LogFolderRefused(const QString& file, const QString& reason)
{
    m_state.why = QStringLiteral("The command log ") + CannotBeWritten(file, reason);
    // Before the connection closes, the rows can wait for the next port close. While it closes
    // they must go elsewhere now, and unwritten is cleared because the errand takes them.
    if (!m_state.closing) {
        m_state.unwritten = true;
        return Step::KeepInList;
    }
    m_state.unwritten = false;
    m_state.errand = Errand::LogFolderRefused;
    return Step::KeepElsewhere;
}

void CCommandLogSavePolicy::KeptElsewhere(bool written)
{
    // A failed errand leaves rows owed only while the connection stays open.
    m_state.unwritten = !written && !m_state.closing;
    m_state.errand = Errand::None;
    m_state.why.clear();
}

bool CCommandLogSavePolicy::TellsLogFailure(const QString& words)
{
    if (m_state.errand != Errand::LogEnded)
        return false;
    // Example: "Connection-data logging stopped: X." becomes "Connection-data logging stopped: X",
    // so that KeptText can append ". The command log's rows are in F."
    m_state.why = words.endsWith(u'.') ? words.chopped(1) : words;
    return true;
}

QString CCommandLogSavePolicy::KeptInListText() const
{
    return m_state.why + QStringLiteral(". Its rows stay in the list, and connection-data logging is now off.");
}

bool CCommandLogSavePolicy::TriesDocumentsFolder(const std::string& documents, const std::string& logDirectory)
{
    // When the log folder refused, the documents folder is not tried if it is that same folder,
    // and no clause is added; the folder chooser follows.
    if (m_state.errand == Errand::LogFolderRefused)
        return !documents.empty() && documents != logDirectory;
    // For a log that ended, a missing documents folder is stated before the chooser's question.
    if (documents.empty())
        m_state.why += QStringLiteral(". The command log has no documents folder to go to");
    return !documents.empty();
}

QString CCommandLogSavePolicy::KeptText(const QString& file) const
{
    return m_state.why + (m_state.errand == Errand::LogFolderRefused
                              ? QStringLiteral(". Its rows are in %1 instead.")
                              : QStringLiteral(". The command log's rows are in %1."))
                             .arg(file);
}

void CCommandLogSavePolicy::DocumentsFolderRefused(const QString& file, const QString& reason)
{
    // Example: "The command log A cannot be written: r1" becomes "The command log A cannot be
    // written: r1, nor can B: r2". After a log's end, the clause starts a new sentence instead.
    m_state.why += m_state.errand == Errand::LogFolderRefused
                       ? QStringLiteral(", nor can %1: %2").arg(file, reason)
                       : QStringLiteral(". The command log ") + CannotBeWritten(file, reason);
}

void CCommandLogSavePolicy::ChosenFolderRefused(const QString& file, const QString& reason)
{
    // Replaces the whole message, so after a chosen folder fails only that failure comes before
    // the next question.
    m_state.why = QStringLiteral("The command log ") + CannotBeWritten(file, reason);
}

QString CCommandLogSavePolicy::ChooseFolderText() const
{
    return m_state.why + QStringLiteral(". Choose another folder for its rows? ") +
           (m_state.closing ? QStringLiteral("Without one they are lost when the connection closes.")
                            : QStringLiteral("Without one they stay in the list until the port closes again."));
}

QString CCommandLogSavePolicy::WrittenToChosenText(const QString& file)
{
    return QStringLiteral("The command log's rows are in %1.").arg(file);
}

QString CCommandLogSavePolicy::CannotBeWritten(const QString& file, const QString& reason)
{
    return QStringLiteral("%1 cannot be written: %2").arg(file, reason);
}
