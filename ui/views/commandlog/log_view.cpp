#include "ui/views/commandlog/log_view.h"

#include "ui/app/caption.h"
#include "ui/app/keelsight_app.h"
#include "ui/common/prompts.h"
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"

#include <QFile>
#include <QVBoxLayout>

CLogView::CLogView(CNMEAConnDoc& document, QWidget* parent)
    : CConnView(ui::ViewKind::CommandLog, document, parent), m_list(new CLogList(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->SetTask(&document.m_controller.m_task);
}

void CLogView::OnInitialUpdate()
{
    StopListening();
    CNMEAConnDoc& document = GetDocument();
    // The document heard the close first and cancelled its queue, so a running command's
    // "Invalid" is in the file.
    Listen(document.m_device.m_portEvents.Closed, [this] { return OnPortClosed(); });
    Listen(document.NoteAdded, [this](const QString& note) {
        AddLine(ui::ToCp1252(note), {}, {});
        return 0;
    });
}

std::unique_ptr<TaskObserver> CLogView::MakeLogObserver()
{
    return std::make_unique<CLogViewTaskObserverWrapper>(m_list);
}

void CLogView::AddLine(const std::string& action, const std::string& result, const std::string& error)
{
    m_list->AddLine(action, result, error);
}

int CLogView::OnPortClosed()
{
    CNMEAConnDoc& document = GetDocument();
    if (m_list->SaveAndClear(document.App().m_logDirectory, document.IsLogging(), document.GetTitle()))
        return 0;
    // Logging that can no longer write its files is not left looking on.
    document.m_wrapper.StopLogging();
    const LogFileFailure& failure = m_list->LastFailure();
    document.Prompts().Message(QStringLiteral("The command log %1 cannot be written: %2. Its rows stay in the list, "
                                              "and connection-data logging is now off.")
                                   .arg(QFile::decodeName(failure.path.c_str()), QString::fromLocal8Bit(failure.reason)),
                               ui::ProgramCaption());
    return 0;
}
