// The "Log" tab of a connection: the list (log_list.h) of the document's command log. While the view
// shows it, the document gives every logged command the log's observer, so each run of the command
// adds its row. When the port closes, the rows go to a file in the log directory while
// connection-data logging is on, then the log is emptied.
// When that file cannot be written the rows stay, the user is told, and logging is turned off.
#pragma once

#include "ui/views/commandlog/log_list.h"
#include "ui/views/conn_view.h"

#include <memory>
#include <string>

class CLogView final : public CConnView {
public:
    explicit CLogView(CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CLogView() override;

    void OnInitialUpdate() override;
    void OnDetach() override;

    // A free row: action, result and error texts (Windows-1252).
    void AddLine(const std::string& action, const std::string& result, const std::string& error);
    int OnPortClosed();

    CLogList& List() const { return *m_list; }

private:
    CLogList* m_list;
};
