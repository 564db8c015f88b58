/*
 * Keeps one flag, m_following, that decides whether each write to the log scrolls the list to its
 * bottom. The flag is set at construction, when the log is cleared and whenever the list loses the
 * focus. It is cleared by clicks, scroll-bar actions, navigation keys and any current-row change
 * the list did not make itself. HighlightNewestRow raises m_highlightingItself around its own row
 * change so the currentRowChanged handler leaves the flag alone. The scrollTo override keeps the
 * horizontal position across every vertical scroll.
 */
#include "ui/views/commandlog/log_list.h"

#include "ui/views/list_helpers.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include <utility>

CLogList::CLogList(CCommandLog& log, QWidget* parent) : CFocusShown(parent), m_log(&log)
{
    setFont(ui::ArialFont(13, QFont::Normal));
    setModel(&m_log->Model());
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
    // The sample holds 52 letters, so w / 26 is two average letters' width, halved with rounding:
    // w = 364 gives 364 / 26 = 14, then (14 + 1) / 2 = 7 pixels a unit.
    const int unit = (w / 26 + 1) / 2;
    for (int column = 0; column < LogColumnCount; ++column)
        setColumnWidth(column, CLogModel::ColumnWidthUnits(column) * unit);

    // Drops the view's own handling of a handle double-click, so that only FitColumnToTexts sizes
    // the column.
    disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { ui::FitColumnToTexts(*this, column); });
    // A row the user picks stops the list following new rows until it loses the focus.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // A change HighlightNewestRow makes is ignored here, so the list keeps following.
        if (current.isValid() && !m_highlightingItself)
            m_following = false;
    });
    // actionTriggered fires for user actions and triggerAction, including the Left and Right keys
    // below, but not for the setValue behind scrollToBottom, so following never stops itself.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { StopFollowing(); });
    m_subscriptions.Connect(m_log->Written, [this] {
        ApplyScrollRule();
        return 0;
    });
    m_subscriptions.Connect(m_log->Cleared, [this] {
        m_following = true;
        return 0;
    });
}

void CLogList::ApplyScrollRule()
{
    if (m_following)
        scrollToBottom();
}

void CLogList::HighlightNewestRow()
{
    const int rows = model()->rowCount();
    if (rows == 0)
        return;
    // Restoring the earlier value rather than false keeps an outer self-highlight marked if these
    // calls nest.
    const bool wasHighlighting = std::exchange(m_highlightingItself, true);
    ui::HighlightRow(*this, rows - 1);
    m_highlightingItself = wasHighlighting;
}

bool CLogList::IsRowInView(int row) const
{
    const int top = rowViewportPosition(row);
    // Only a fully visible row counts; row -1, when there is no current row, never does.
    return row >= 0 && top >= 0 && top + rowHeight(row) <= viewport()->height();
}

void CLogList::focusInEvent(QFocusEvent* event)
{
    // Before the view's own handling, which would make the first row current, out of sight.
    if (m_following && ui::ShowsCurrentOnFocus(event->reason()) && !IsRowInView(currentIndex().row()))
        HighlightNewestRow();
    CFocusShown::focusInEvent(event);
}

void CLogList::focusOutEvent(QFocusEvent* event)
{
    // Any loss of focus, whatever its reason, resumes following.
    QTableView::focusOutEvent(event);
    m_following = true;
}

void CLogList::StopFollowing()
{
    m_following = false;
    // With the focus taken, a later focusOutEvent is sure to come and turn following back on.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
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
        // Accepted here, the key goes no further; the triggered action also stops following
        // through the scroll bar's actionTriggered.
        event->accept();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Stopping first means the row change the base handler makes cannot be overtaken by a
        // write's scroll to the bottom.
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
    // QTableView::scrollTo may move the columns to reach the index's cell; putting back the saved
    // value undoes only that.
    columns->setValue(left);
}
