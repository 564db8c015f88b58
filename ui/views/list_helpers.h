// What the connection's list views share: their bold list font, the report-list set-up (grid,
// whole-row single selection, no editing, no sort indicator, headers that report clicks), the
// header divider's fit of a column to its texts, the program's highlight of a row (the keyboard's
// row with it), and the list control that tells its view about Up/Down, right-clicks and focus
// changes, and about a menu asked for from the keyboard.
#pragma once

#include "ui/views/focus_frame.h"

#include <QFont>
#include <QTableView>

#include <functional>

class QWidget;

namespace ui {

// Up and Down, and any other key that moves the highlight to another row (Page Up and Page Down,
// Ctrl+Home and Ctrl+End, a row's first letters), call onArrowKey once the selection has moved, and
// a right button pressed on a row calls onRightClick once the selection has moved there; the focus
// coming in from another part of the window, or going to one, calls onFocusIn and onFocusOut. The
// focus that leaves for a pop-up menu, a dialog or another window and comes back when it closes
// calls neither: the list was never left for another view. A change to a few cells repaints those
// cells alone.
// The Menu key and Shift+F10 ask for a menu as a right-click does, with the keyboard as its reason;
// a keyboard request calls onKeyboardMenu, for the view to show its highlighted row's menu at that
// row (RowMenuPlace), where a right-click's goes to customContextMenuRequested. A request the
// window system makes of itself is served too: X11 sends one ahead of the Menu key's press, and
// the press then goes to the menu that is up, so that one press brings up one menu.
// It shows its focus as every list does (focus_frame.h).
class CReportListCtrl final : public CFocusShown<QTableView> {
public:
    using CFocusShown::CFocusShown;

    std::function<void()> onArrowKey;
    std::function<void()> onRightClick;
    std::function<void()> onFocusIn;
    std::function<void()> onFocusOut;
    std::function<void()> onKeyboardMenu;
    bool keepsHighlight = false;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // With keepsHighlight, Ctrl+click and Ctrl+Space on the highlighted row keep it highlighted, for
    // a list whose highlight names what another view goes on showing.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) override;

private:
    static bool MovesWithinTheWindow(const QFocusEvent& event);
};

// Where a menu asked for from the keyboard shows: the cell, in the row and the column the menu is
// for, is scrolled into view, and the place is its middle, on screen.
QPoint RowMenuPlace(QTableView& list, int row, int column);

// The program's highlight of a row: the row becomes the list's highlight and its keyboard row at
// once, in the column the keyboard stands in, so that Up and Down go on from it; a row the list
// does not hold (-1) leaves neither.
void HighlightRow(QAbstractItemView& list, int row);

// A report list that fills the view, showing the model, set up as SetUpReportList does.
CReportListCtrl* AddReportList(QWidget& view, QAbstractItemModel* model);

// Arial at the given pixel size and weight, of the Swiss (sans-serif) family: where Arial is missing,
// Liberation Sans (Arial's widths), else the system's sans-serif face. Every Arial of the views is
// asked for alike, so that all of them come to the same face, and the font system looks for it once.
QFont ArialFont(int pixelSize, QFont::Weight weight);
// Arial 13 pixels bold.
QFont ListFont();
// Applies ListFont() to the list and its header, and the report-list set-up.
void SetUpReportList(QTableView& list);
// The width of the widest of the column's header text and its cells' texts (the first 259
// characters), each measured with four blanks added, in the header's and the list's fonts; 0 for a
// column the list does not have.
int TextsWidth(const QTableView& list, int column);
// The column as wide as TextsWidth.
void FitColumnToTexts(QTableView& list, int column);

}  // namespace ui
