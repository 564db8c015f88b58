// The "Log" tab of a connection: the list (log_list.h) of the document's command log. While the view
// shows it, the document gives every logged command the log's observer, so each run of the command
// adds its row; the document's notes become free rows. What the port's close does with the rows is
// the document's (CNMEAConnDoc::OnPortClosed).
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

    CLogList& List() const { return *m_list; }

private:
    CLogList* m_list;
};
