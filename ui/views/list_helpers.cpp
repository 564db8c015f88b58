/*
 * Implements what the connection's list views share. CReportListCtrl turns a keyboard request for
 * a menu into a keyboard context-menu event and passes it to onKeyboardMenu. It reports row moves,
 * right-clicks on rows and focus changes inside the window through its callbacks, and splits a
 * small changed range into single-cell updates. The free functions build, set up, highlight and
 * size report lists. AddReportList calls SetUpReportList, which uses ListFont and so ArialFont,
 * and TextsWidth measures with the fonts that set-up applied, so a column should be fitted after
 * the set-up and after its rows are filled.
 */
#include "ui/views/list_helpers.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

namespace {

// Four blanks of padding are added to every measured text, and a cell is measured only up to
// kMaxCellText characters, so one very long cell cannot widen its column past that.
const QString kFitBlanks = QStringLiteral("    ");
constexpr int kMaxCellText = 259;
// The most cells of a changed range that are handed to the view one by one.
constexpr int kMaxCellsApart = 64;

// Modifiers are compared whole, so Ctrl+Menu or Ctrl+Shift+F10 do not ask for a menu.
bool AsksForMenu(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Menu && key.modifiers() == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

}  // namespace

// Any keyboard context-menu request, whether keyPressEvent built it or the window system sent it,
// is accepted here and goes to onKeyboardMenu instead of QTableView, so customContextMenuRequested
// is not emitted for it; without onKeyboardMenu the base class handles it as usual.
bool CReportListCtrl::event(QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && onKeyboardMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
        event->accept();
        onKeyboardMenu();
        return true;
    }
    return QTableView::event(event);
}

void CReportListCtrl::keyPressEvent(QKeyEvent* event)
{
    if (AsksForMenu(*event)) {
        // The current cell's centre is mapped from viewport to widget coordinates, because a
        // QContextMenuEvent's position is in the coordinates of the widget that receives it.
        const QPoint at = viewport()->mapTo(this, visualRect(currentIndex()).center());
        QContextMenuEvent request(QContextMenuEvent::Keyboard, at, mapToGlobal(at), event->modifiers());
        // sendEvent delivers at once, so event() above runs before this key press returns;
        // accepting the key keeps it from going on to the parent.
        QCoreApplication::sendEvent(this, &request);
        event->accept();
        return;
    }
    // The row is taken before the base class moves the cursor, so any key that changes the row
    // calls onArrowKey; Up and Down call it even on the first or last row, where the row stays.
    const int row = currentIndex().row();
    QTableView::keyPressEvent(event);
    if (onArrowKey && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || currentIndex().row() != row))
        onArrowKey();
}

void CReportListCtrl::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first so the selection is already on the clicked row when onRightClick
    // runs; a press below the last row is not reported.
    QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton && onRightClick && indexAt(event->position().toPoint()).isValid())
        onRightClick();
}

QItemSelectionModel::SelectionFlags CReportListCtrl::selectionCommand(const QModelIndex& index,
                                                                      const QEvent* event) const
{
    // With keepsHighlight in single selection, flags that would toggle or deselect the row are
    // swapped for ClearAndSelect, keeping their other bits, so a Ctrl+click leaves the row
    // selected; other modes pass unchanged.
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    const QItemSelectionModel::SelectionFlags takeAway = QItemSelectionModel::Toggle | QItemSelectionModel::Deselect;
    if (!keepsHighlight || selectionMode() != SingleSelection || !(flags & takeAway))
        return flags;
    return (flags & ~takeAway) | QItemSelectionModel::ClearAndSelect;
}

// Window activation, pop-ups and the menu bar count as leaving the window and coming back; every
// other reason (Tab, a click, and so on) counts as a move within it.
bool CReportListCtrl::MovesWithinTheWindow(const QFocusEvent& event)
{
    switch (event.reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return false;
    default:
        return true;
    }
}

void CReportListCtrl::focusInEvent(QFocusEvent* event)
{
    // CFocusShown's handler runs so the list's focus frame is shown.
    CFocusShown::focusInEvent(event);
    if (onFocusIn && MovesWithinTheWindow(*event))
        onFocusIn();
}

void CReportListCtrl::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    if (onFocusOut && MovesWithinTheWindow(*event))
        onFocusOut();
}

void CReportListCtrl::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // Qt repaints a changed range of cells together with the row under it and the column beside it
    // (the range's area reaches a pixel into them), and each cell it repaints has its text laid out
    // again; a single changed cell it repaints alone. A list's updates change a few cells of a few
    // rows at a time (the message list's time, interval and data): handed over a cell at a time,
    // only they are repainted. A large range (a column of every row) goes as it is.
    const int rows = bottomRight.row() - topLeft.row() + 1;
    const int columns = bottomRight.column() - topLeft.column() + 1;
    // A single cell, invalid or mixed indices, an inverted range or more than kMaxCellsApart cells
    // go whole. The product is taken in long long so a huge range cannot overflow int. For
    // example, 3 rows by 3 columns gives 9 single-cell calls, while one column of 100 rows exceeds
    // 64 and goes as one range.
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid() ||
        topLeft.model() != bottomRight.model() || topLeft.parent() != bottomRight.parent() || rows < 1 ||
        columns < 1 || static_cast<long long>(rows) * columns > kMaxCellsApart) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QAbstractItemModel* cells = topLeft.model();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        for (int column = topLeft.column(); column <= bottomRight.column(); ++column) {
            // Each cell is rebuilt from the model under the range's common parent.
            const QModelIndex cell = cells->index(row, column, topLeft.parent());
            QTableView::dataChanged(cell, cell, roles);
        }
    }
}

QPoint RowMenuPlace(QTableView& list, int row, int column)
{
    const QModelIndex cell = list.model()->index(row, column);
    list.scrollTo(cell);
    // The cell is clipped to the viewport so a cell wider than the view still gives a point on its
    // visible part; the list must have a model.
    const QRect shown = list.visualRect(cell) & list.viewport()->rect();
    return list.viewport()->mapToGlobal(shown.center());
}

void HighlightRow(QAbstractItemView& list, int row)
{
    QItemSelectionModel* selection = list.selectionModel();
    const QAbstractItemModel* model = list.model();
    if (selection == nullptr || model == nullptr)
        return;
    // An out-of-range row, -1 included, is cleared with QItemSelectionModel::clear, which drops
    // the current index as well as the selection.
    if (row < 0 || row >= model->rowCount(list.rootIndex())) {
        selection->clear();
        return;
    }
    // The current column is kept so that the horizontal position survives; with no current index
    // (-1) column 0 is used.
    const int column = std::max(list.currentIndex().column(), 0);
    selection->setCurrentIndex(model->index(row, column, list.rootIndex()),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

CReportListCtrl* AddReportList(QWidget& view, QAbstractItemModel* model)
{
    auto* list = new CReportListCtrl(&view);
    // The layout is installed on the view, so the view should not already have one.
    auto* layout = new QVBoxLayout(&view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    list->setModel(model);
    SetUpReportList(*list);
    return list;
}

QFont ArialFont(int pixelSize, QFont::Weight weight)
{
    // The family list gives Arial first and Liberation Sans next; the style hint picks the
    // sans-serif fallback when neither is present.
    QFont font(QStringLiteral("Arial"));
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    font.setPixelSize(pixelSize);
    return font;
}

QFont ListFont()
{
    return ArialFont(13, QFont::Bold);
}

void SetUpReportList(QTableView& list)
{
    const QFont font = ListFont();
    list.setFont(font);
    list.horizontalHeader()->setFont(font);
    list.setShowGrid(true);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    list.setWordWrap(false);
    list.setSortingEnabled(false);
    list.verticalHeader()->hide();
    list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's height plus 4 pixels; a font 16 pixels high gives rows 20
    // pixels high.
    list.verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    QHeaderView* header = list.horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

int TextsWidth(const QTableView& list, int column)
{
    const QAbstractItemModel* model = list.model();
    if (model == nullptr || column < 0 || column >= model->columnCount())
        return 0;
    const QFontMetrics headerMetrics(list.horizontalHeader()->font());
    // The width starts from the header text, so a column with no rows still fits its header.
    int width = headerMetrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) +
                headerMetrics.horizontalAdvance(kFitBlanks);
    const QFontMetrics cellMetrics(list.font());
    const int blanks = cellMetrics.horizontalAdvance(kFitBlanks);
    // Every row is measured, so the cost grows with the row count.
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString text = model->data(model->index(row, column)).toString().left(kMaxCellText);
        width = std::max(width, cellMetrics.horizontalAdvance(text) + blanks);
    }
    return width;
}

void FitColumnToTexts(QTableView& list, int column)
{
    const QAbstractItemModel* model = list.model();
    // The same bounds check as TextsWidth, so an invalid column is left alone rather than being
    // set to width 0.
    if (model == nullptr || column < 0 || column >= model->columnCount())
        return;
    list.setColumnWidth(column, TextsWidth(list, column));
}

}  // namespace ui
