/*
 * Builds the Log tab around a CLogList of the document's command log. The log is marked shown from
 * construction until OnDetach or destruction, both of which unmark it. OnInitialUpdate drops
 * earlier subscriptions first, so a repeated call listens to NoteAdded once. Each note becomes a
 * row holding only an action, converted to Windows-1252.
 */
#include "ui/views/commandlog/log_view.h"

#include "ui/common/text.h"
#include "ui/document/conn_doc.h"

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
    Listen(document.NoteAdded, [this](const QString& note) {
        AddLine(ui::ToCp1252(note), {}, {});
        return 0;
    });
}

void CLogView::AddLine(const std::string& action, const std::string& result, const std::string& error)
{
    m_list->Log().AddLine(action, result, error);
}

CConnView* ui::MakeCommandLogView(CNMEAConnDoc& document, QWidget* parent)
{
    return new CLogView(document, parent);
}
