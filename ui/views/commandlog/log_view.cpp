#include "ui/views/commandlog/log_view.h"

#include "link/app/error_texts.h"
#include "link/commands/controller.h"
#include "link/model/device.h"
#include "platform/local_clock.h"
#include "platform/utc_clock.h"
#include "ui/common/text.h"
#include "ui/views/commandlog/log_file.h"

#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>

namespace {

std::string LocalTimeText()
{
    const platform::LocalTime now = platform::LocalNow();
    return FormatLogTime(now.hour, now.minute, now.second);
}

}  // namespace

CLogView::CLogView(QWidget* parent) : QTableView(parent), m_onPortClosed([this] { return OnPortClosed(); })
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    setFont(font);
    setModel(&m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);

    const QFontMetrics header(horizontalHeader()->font());
    const int w = header.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    const int unit = (w / 26 + 1) / 2;
    for (int column = 0; column < LogColumnCount; ++column)
        setColumnWidth(column, CLogModel::ColumnWidthUnits(column) * unit);

    disconnect(horizontalHeader(), SIGNAL(sectionHandleDoubleClicked(int)), this, SLOT(resizeColumnToContents(int)));
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { setColumnWidth(column, FittedColumnWidth(column)); });
    // A row the user picks stops the list following new rows until it loses the focus.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            m_following = false;
    });
}

CLogView::~CLogView()
{
    if (m_source.portEvents)
        m_source.portEvents->Closed.Disconnect(&m_onPortClosed);
}

void CLogView::Connect(const sLogViewSource& source)
{
    if (m_source.portEvents)
        m_source.portEvents->Closed.Disconnect(&m_onPortClosed);
    m_source = source;
    if (m_source.portEvents)
        m_source.portEvents->Closed.Connect(&m_onPortClosed);
}

LogRowId CLogView::AddRow(const std::string& action, const std::string& result, const std::string& error)
{
    return m_model.Add(LocalTimeText(), action, result, error);
}

void CLogView::AddLine(const std::string& action, const std::string& result, const std::string& error)
{
    AddRow(action, result, error);
    ApplyScrollRule();
}

LogRowId CLogView::OnCommandStarted()
{
    return AddRow(m_source.task ? m_source.task->GetName() : std::string(), {}, {});
}

void CLogView::SetResult(LogRowId row, const char* result)
{
    if (m_model.SetCell(row, LogColumnResult, result) >= 0)
        ApplyScrollRule();
}

void CLogView::OnCommandSucceeded(LogRowId row)
{
    SetResult(row, kLogResultPassed);
}

void CLogView::OnCommandFailed(LogRowId row)
{
    SetResult(row, kLogResultFailed);
}

void CLogView::OnCommandAborted(LogRowId row)
{
    SetResult(row, kLogResultInvalid);
}

void CLogView::OnCommandTimedOut(LogRowId row)
{
    SetResult(row, kLogResultTimeout);
}

void CLogView::OnCommandError(LogRowId row, int code)
{
    if (m_model.SetCell(row, LogColumnError, FormatErrorCode(code)) >= 0)
        ApplyScrollRule();
}

int CLogView::OnPortClosed()
{
    m_lastFile.clear();
    const std::string directory = m_source.logDirectory ? m_source.logDirectory() : std::string();
    if (!directory.empty() && m_source.isLogging && m_source.isLogging()) {
        const QString title = m_source.title ? m_source.title() : QString();
        const QString clean = ui::FromCp1252(CleanLogTitle(ui::ToCp1252(title)));
        m_lastFile = WriteCommandLogFile(directory, QFile::encodeName(clean).toStdString(), platform::UtcNow(),
                                         m_model.Rows());
    }
    m_model.Clear();
    m_following = true;
    return 0;
}

void CLogView::ApplyScrollRule()
{
    if (m_following)
        scrollToBottom();
}

void CLogView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    m_following = true;
}

int CLogView::FittedColumnWidth(int column) const
{
    const QFontMetrics metrics(font());
    const int blanks = metrics.horizontalAdvance(QStringLiteral("    "));
    int widest = metrics.horizontalAdvance(ui::FromCp1252(CLogModel::ColumnTitle(column)));
    for (int row = 0; row < m_model.rowCount(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(m_model.index(row, column).data().toString()));
    return widest + blanks;
}

CLogViewTaskObserverWrapper::CLogViewTaskObserverWrapper(CLogView* view)
    : m_view(view),
      m_onStarted([this] {
          m_row = m_view ? m_view->OnCommandStarted() : kNoLogRow;
          return 0;
      }),
      m_onSucceeded([this] {
          if (m_view)
              m_view->OnCommandSucceeded(m_row);
          return 0;
      }),
      m_onFailed([this] {
          if (m_view)
              m_view->OnCommandFailed(m_row);
          return 0;
      }),
      m_onAborted([this] {
          if (m_view)
              m_view->OnCommandAborted(m_row);
          return 0;
      }),
      m_onTimedOut([this] {
          if (m_view)
              m_view->OnCommandTimedOut(m_row);
          return 0;
      }),
      m_onError([this](int code) {
          if (m_view)
              m_view->OnCommandError(m_row, code);
          return 0;
      })
{
}

void CLogViewTaskObserverWrapper::Attach(TaskEvents* events)
{
    events->Started.Connect(&m_onStarted);
    events->Succeeded.Connect(&m_onSucceeded);
    events->Failed.Connect(&m_onFailed);
    events->Aborted.Connect(&m_onAborted);
    events->TimedOut.Connect(&m_onTimedOut);
    events->Error.Connect(&m_onError);
}

void CLogViewTaskObserverWrapper::Detach(TaskEvents* events)
{
    events->Started.Disconnect(&m_onStarted);
    events->Succeeded.Disconnect(&m_onSucceeded);
    events->Failed.Disconnect(&m_onFailed);
    events->Aborted.Disconnect(&m_onAborted);
    events->TimedOut.Disconnect(&m_onTimedOut);
    events->Error.Disconnect(&m_onError);
}
