// How a list or tree shows that it has the focus, whatever its colours. The keyboard's row (its
// current cell) is framed in black or white, whichever stands out more from the cell's background,
// highlighted or not; a list with the focus and no current row (an empty one) is framed whole,
// inside its rows' area. A list that the keys bring the focus to (ShowsCurrentOnFocus) brings its
// current row into view. Every list and tree of the views is a CFocusShown.
#pragma once

#include <QAbstractItemView>
#include <QColor>
#include <QFocusEvent>
#include <QStyledItemDelegate>

class QPainter;

namespace ui {

// The contrast ratio of two opaque colours as the Web Content Accessibility Guidelines reckon it:
// 1 for the same colour, 21 for black and white.
double ContrastRatio(const QColor& first, const QColor& second);
// Black or white, whichever contrasts more with the background: never less than 4.5:1.
QColor FocusFrameColour(const QColor& background);
// A one-pixel frame along the inside of the rectangle, in FocusFrameColour(background).
void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& background);
// The focus came by the keys (Tab, Shift+Tab, a shortcut, a tab brought forward) or the program:
// not by a click, which picks a row of its own, nor back from a menu or another window.
bool ShowsCurrentOnFocus(Qt::FocusReason reason);

// Paints items as the style does, except the current item's focus frame, which it draws itself
// (DrawFocusFrame) against the item's own background: the highlight, the item's background colour
// or the list's.
class CFocusFrameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The whole list's frame while it has the focus and no current row.
void PaintListFocus(QAbstractItemView& list);
// The current row brought into view when the focus came as ShowsCurrentOnFocus says.
void ShowCurrentOnFocus(QAbstractItemView& list, const QFocusEvent& event);

// An item view (View: QTableView, QTreeWidget...) that shows its focus as said above. A subclass
// that overrides paintEvent, focusInEvent or currentChanged calls this class's.
template <class View>
class CFocusShown : public View {
public:
    explicit CFocusShown(QWidget* parent = nullptr) : View(parent)
    {
        this->setItemDelegate(new CFocusFrameDelegate(this));
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        View::paintEvent(event);
        PaintListFocus(*this);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        View::focusInEvent(event);
        ShowCurrentOnFocus(*this, *event);
    }
    // The whole list's frame comes and goes with the current row.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        View::currentChanged(current, previous);
        if (current.isValid() != previous.isValid())
            this->viewport()->update();
    }
};

}  // namespace ui
