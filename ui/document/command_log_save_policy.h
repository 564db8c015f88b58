// When a connection's command-log rows are written at a port close, where they go when their
// file cannot be written, and the words that tell the user so. Its whole state is State; the
// connection document writes the files and shows the messages, and tells it what happened.
// No widget, no file: plain logic.
#pragma once

#include <QString>

#include <optional>
#include <string>

class CCommandLogSavePolicy {
public:
    // Why the rows are on their way to a folder other than the log folder.
    enum class Errand {
        None,
        LogEnded,          // connection-data logging ended because its file could not be written
        LogFolderRefused,  // the log folder refused their file while the connection closes
    };

    struct State {
        // The connection is closing: rows cannot stay in the list.
        bool closing = false;
        // A failed write left rows in the list: the next port close writes them, logging or not.
        bool unwritten = false;
        // Why connection-data logging ended on its own, until the next port close or a new log:
        // the rows gathered while it ran are then owed a file of their own.
        std::optional<QString> logEnded;
        Errand errand = Errand::None;
        // The start of the message that tells of the errand (no period).
        QString why;

        bool operator==(const State&) const = default;
    };

    // What the document does with the rows.
    enum class Step {
        Drop,              // the list empties, nothing is written
        WriteToLogFolder,  // the list empties once its file is written in the log folder
        KeepInList,        // its file could not be written: the rows wait for the next port close
        KeepElsewhere,     // to the documents folder, else to a folder the user chooses
    };

    const State& Now() const { return m_state; }

    // A connection-data log started: the end of an earlier one is over.
    void LogStarted();
    // Connection-data logging ended because its file could not be written; why begins the
    // message (no period). A log the user started since then (before the news came) is a new one.
    void LogEnded(const QString& why, bool newerLogRuns);
    // The connection closes: from now on rows cannot wait in the list.
    void ConnectionClosing();
    // Rows are owed a file beyond what logging asks: a connection that closes with its port
    // already closed still saves them.
    bool RowsOwed() const { return m_state.unwritten || m_state.logEnded.has_value(); }

    // The port closed, with connection-data logging on or off and rows in the list or not.
    Step PortClosed(bool logging, bool hasRows);
    // The rows went where the step said (or were dropped).
    void Written();
    // The log folder could not take their file: the rows wait in the list (KeepInList), or,
    // while the connection closes, go elsewhere (KeepElsewhere).
    Step LogFolderRefused(const QString& file, const QString& reason);
    // The errand ended: the rows were written, or no folder was chosen.
    void KeptElsewhere(bool written);

    // The log's failure, met at this very close, is not yet said: for rows of a log that ended the
    // errand's words begin with the failure's own (its message, whose final period goes) in place
    // of their usual start, so that one message tells of both. True when they do.
    bool TellsLogFailure(const QString& words);

    // The words of a step.
    // KeepInList: the file, why, and what becomes of the rows and of logging.
    QString KeptInListText() const;
    // KeepElsewhere: whether the documents folder is tried (not when it is the log folder that
    // refused them); when it is not, the words say why.
    bool TriesDocumentsFolder(const std::string& documents, const std::string& logDirectory);
    QString KeptText(const QString& file) const;
    void DocumentsFolderRefused(const QString& file, const QString& reason);
    void ChosenFolderRefused(const QString& file, const QString& reason);
    // The question whether to choose another folder, and what becomes of the rows without one.
    QString ChooseFolderText() const;
    static QString WrittenToChosenText(const QString& file);

private:
    static QString CannotBeWritten(const QString& file, const QString& reason);

    State m_state;
};
