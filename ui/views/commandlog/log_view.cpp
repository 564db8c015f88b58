#include "ui/views/commandlog/log_view.h"

#include "ui/common/caption.h"
#include "ui/common/prompts.h"
#include "ui/document/doc_services.h"
#include "ui/common/text.h"
#include "ui/document/conn_doc.h"

#include <QFile>
#include <QVBoxLayout>

CLogView::CLogView(CNMEAConnDoc& document, QWidget* parent)
    : CConnView(ui::ViewKind::CommandLog, document, parent), m_list(new CLogList(document.CommandLog(), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    document.CommandLog().SetShown(true);
}

CLogView::~CLogView()
{
    GetDocument().CommandLog().SetShown(false);
}

void CLogView::OnDetach()
{
    GetDocument().CommandLog().SetShown(false);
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

void CLogView::AddLine(const std::string& action, const std::string& result, const std::string& error)
{
    m_list->AddLine(action, result, error);
}

int CLogView::OnPortClosed()
{
    CNMEAConnDoc& document = GetDocument();
    if (m_list->SaveAndClear(document.Services().LogDirectory(), document.IsLogging(), document.GetTitle()))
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
