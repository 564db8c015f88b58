/*
 * Picks and paints the focus frame for item views. RelativeLuminance and ContrastRatio score black
 * and white against a background, and DrawFocusFrame draws a one-pixel frame in the winner. The
 * delegate finds the background per item, while PaintListFocus uses the list's base colour for an
 * empty viewport. ShowCurrentOnFocus scrolls the current index into view only for the focus
 * reasons that ShowsCurrentOnFocus accepts.
 */
#include "ui/views/focus_frame.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

double Linear(double channel)
{
    // Undoes the sRGB transfer curve for one channel in the range 0 to 1; values on its low,
    // linear segment are only divided.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

QPalette::ColorGroup GroupOf(const QStyleOptionViewItem& option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (option.state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second)
{
    const double a = RelativeLuminance(first);
    const double b = RelativeLuminance(second);
    // Adding 0.05 to both terms keeps the ratio finite against black: black and white give (1 +
    // 0.05) / (0 + 0.05) = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor FocusFrameColour(const QColor& background)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Ties go to black. On a white base, black scores 21 and white scores 1, so the frame is
    // black.
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& background)
{
    if (rect.width() < 2 || rect.height() < 2)
        return;
    painter.save();
    // Antialiasing is off so the one-pixel line lands on whole pixels instead of blurring across
    // two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(FocusFrameColour(background));
    pen.setWidth(1);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen covers one pixel beyond a rectangle's right and bottom edges, so shrinking
    // by one keeps the frame inside: a 100 by 20 rect at 0,0 is framed on columns 0 to 99 and rows
    // 0 to 19.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

bool ShowsCurrentOnFocus(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    default:
        return false;
    }
}

void CFocusFrameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!(option.state & QStyle::State_HasFocus)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem plain(option);
    // With the focus flag cleared, the style paints the item without its own focus indication; the
    // frame drawn below replaces it.
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);
    QStyleOptionViewItem item(plain);
    // initStyleOption fills in the item's own background brush and its alternate-row feature,
    // which decide the background tested below.
    initStyleOption(&item, index);
    QColor background = item.palette.color(GroupOf(item), QPalette::Base);
    if (item.state & QStyle::State_Selected)
        background = item.palette.color(GroupOf(item), QPalette::Highlight);
    else if (item.backgroundBrush.style() != Qt::NoBrush)
        background = item.backgroundBrush.color();
    else if (item.features & QStyleOptionViewItem::Alternate)
        background = item.palette.color(GroupOf(item), QPalette::AlternateBase);
    DrawFocusFrame(*painter, option.rect, background);
}

void PaintListFocus(QAbstractItemView& list)
{
    if (!list.hasFocus() || list.currentIndex().isValid())
        return;
    QPainter painter(list.viewport());
    // The frame sits one pixel inside the viewport and is tested against the list's base colour,
    // as there is no row to take a colour from.
    DrawFocusFrame(painter, list.viewport()->rect().adjusted(1, 1, -1, -1), list.palette().color(QPalette::Base));
}

void ShowCurrentOnFocus(QAbstractItemView& list, const QFocusEvent& event)
{
    if (ShowsCurrentOnFocus(event.reason()) && list.currentIndex().isValid())
        list.scrollTo(list.currentIndex());
}

}  // namespace ui
