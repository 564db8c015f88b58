#include "ui/views/commandlog/log_list.h"

#include "link/app/error_texts.h"
#include "link/commands/controller.h"
#include "platform/local_clock.h"
#include "platform/utc_clock.h"
#include "ui/document/log_name.h"
#include "ui/views/commandlog/log_file.h"
#include "ui/views/list_helpers.h"

#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

std::string LocalTimeText()
{
    const platform::LocalTime now = platform::LocalNow();
    return FormatLogTime(now.hour, now.minute, now.second);
}

}  // namespace

CLogList::CLogList(QWidget* parent) : QTableView(parent)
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

    disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { ui::FitColumnToTexts(*this, column); });
    // A row the user picks stops the list following new rows until it loses the focus.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            m_following = false;
    });
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { StopFollowing(); });
}

LogRowId CLogList::AddRow(const std::string& action, const std::string& result, const std::string& error)
{
    return m_model.Add(LocalTimeText(), action, result, error);
}

void CLogList::AddLine(const std::string& action, const std::string& result, const std::string& error)
{
    AddRow(action, result, error);
    ApplyScrollRule();
}

LogRowId CLogList::OnCommandStarted()
{
    return AddRow(m_task ? m_task->GetName() : std::string(), {}, {});
}

void CLogList::SetResult(LogRowId row, const char* result)
{
    if (m_model.SetCell(row, LogColumnResult, result) >= 0)
        ApplyScrollRule();
}

void CLogList::OnCommandSucceeded(LogRowId row)
{
    SetResult(row, kLogResultPassed);
}

void CLogList::OnCommandFailed(LogRowId row)
{
    SetResult(row, kLogResultFailed);
}

void CLogList::OnCommandAborted(LogRowId row)
{
    SetResult(row, kLogResultInvalid);
}

void CLogList::OnCommandTimedOut(LogRowId row)
{
    SetResult(row, kLogResultTimeout);
}

void CLogList::OnCommandError(LogRowId row, int code)
{
    if (m_model.SetCell(row, LogColumnError, FormatErrorCode(code)) >= 0)
        ApplyScrollRule();
}

void CLogList::OnCommandCancelled(const std::string& action)
{
    AddLine(action, kLogResultCancelled, {});
}

bool CLogList::SaveAndClear(const std::string& directory, bool logging, const QString& title)
{
    m_lastFile.clear();
    m_lastFailure = {};
    if (!directory.empty() && logging) {
        m_lastFile = WriteCommandLogFile(directory, QFile::encodeName(ui::LogBaseName(title)).toStdString(),
                                         platform::UtcNow(), m_model.Rows(), &m_lastFailure);
        if (m_lastFile.empty())
            return false;
    }
    m_model.Clear();
    m_following = true;
    return true;
}

void CLogList::ApplyScrollRule()
{
    if (m_following)
        scrollToBottom();
}

void CLogList::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    m_following = true;
}

void CLogList::StopFollowing()
{
    m_following = false;
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

void CLogList::mousePressEvent(QMouseEvent* event)
{
    StopFollowing();
    QTableView::mousePressEvent(event);
}

void CLogList::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Rows are picked whole, so these scroll the columns instead of moving between cells.
        horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                                          : QAbstractSlider::SliderSingleStepAdd);
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        StopFollowing();
        QTableView::keyPressEvent(event);
        // A key that finds its row current already still shows it, as Ctrl+Home on row 0 does.
        if (currentIndex().isValid())
            scrollTo(currentIndex());
        return;
    default:
        QTableView::keyPressEvent(event);
    }
}

void CLogList::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* columns = horizontalScrollBar();
    const int left = columns->value();
    QTableView::scrollTo(index, hint);
    columns->setValue(left);
}

CLogViewTaskObserverWrapper::CLogViewTaskObserverWrapper(CLogList* list)
    : m_list(list),
      m_onStarted([this] {
          m_row = m_list ? m_list->OnCommandStarted() : kNoLogRow;
          return 0;
      }),
      m_onSucceeded([this] {
          if (m_list)
              m_list->OnCommandSucceeded(m_row);
          return 0;
      }),
      m_onFailed([this] {
          if (m_list)
              m_list->OnCommandFailed(m_row);
          return 0;
      }),
      m_onAborted([this] {
          if (m_list)
              m_list->OnCommandAborted(m_row);
          return 0;
      }),
      m_onTimedOut([this] {
          if (m_list)
              m_list->OnCommandTimedOut(m_row);
          return 0;
      }),
      m_onError([this](int code) {
          if (m_list)
              m_list->OnCommandError(m_row, code);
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

void CLogViewTaskObserverWrapper::Cancelled(const Command& command)
{
    if (m_list)
        m_list->OnCommandCancelled(command.TaskName());
}
