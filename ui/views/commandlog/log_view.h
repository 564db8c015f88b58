// The "Log" tab of a connection: the command log list (log_list.h) wired to the connection. The
// document gives every logged command an observer made here (MakeLogObserver), so each run of the
// command adds its row; other views add free rows with AddLine. When the port closes, the rows go
// to a file in the log directory while connection-data logging is on, then the list is emptied.
// When that file cannot be written the rows stay, the user is told, and logging is turned off.
#pragma once

#include "ui/views/commandlog/log_list.h"
#include "ui/views/conn_view.h"

#include <memory>
#include <string>

class CLogView final : public CConnView {
public:
    explicit CLogView(CNMEAConnDoc& document, QWidget* parent = nullptr);

    void OnInitialUpdate() override;
    std::unique_ptr<TaskObserver> MakeLogObserver() override;

    // A free row: action, result and error texts (Windows-1252).
    void AddLine(const std::string& action, const std::string& result, const std::string& error);
    int OnPortClosed();

    CLogList& List() const { return *m_list; }

private:
    CLogList* m_list;
};
