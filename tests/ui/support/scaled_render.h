// Pictures as a screen of a given device pixel ratio shows them, and whether a picture shown at a
// whole ratio was drawn for it or is a picture of the ratio 1 blown up.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <cstdlib>

namespace ui_test {

// The widget painted as it is on a screen of `ratio`: a picture of its size times the ratio in
// pixels. Whatever the paint leaves untouched stays `ground`.
inline QImage RenderAt(QWidget& widget, qreal ratio, const QColor& ground = Qt::transparent,
                       QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren)
{
    QImage image(QSize(qRound(widget.width() * ratio), qRound(widget.height() * ratio)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(ground);
    widget.render(&image, QPoint(), QRegion(), flags);
    return image;
}

// How many of the picture's `block` x `block` squares (counted from its top-left corner) inside
// `area` (in its pixels; the whole picture when empty) hold more than one colour. A picture of the
// ratio 1 with each pixel made a square of `block`, as a painter blows it up, has none; one drawn
// for the ratio `block` has them wherever an edge or a shade crosses a square.
inline int SquaresWithDetail(const QImage& picture, int block, QRect area = {})
{
    if (area.isEmpty())
        area = picture.rect();
    area &= picture.rect();
    int squares = 0;
    for (int top = area.top() / block * block; top + block <= area.bottom() + 1; top += block)
        for (int left = area.left() / block * block; left + block <= area.right() + 1; left += block) {
            const QRgb first = picture.pixel(left, top);
            bool uniform = true;
            for (int y = top; y < top + block && uniform; ++y)
                for (int x = left; x < left + block && uniform; ++x)
                    uniform = picture.pixel(x, y) == first;
            squares += uniform ? 0 : 1;
        }
    return squares;
}

// How far a picture drawn for another device pixel ratio is from the one drawn at 1, brought down
// to its size: the mean difference of the colour and opacity channels, 0 to 255. Up to about 15 for
// the same drawing, whose edges and lines fall on other pixels; 30 and more for the drawing of the
// ratio 1 left at its size in the corner.
inline double DifferenceFromRatioOne(const QImage& drawn, const QImage& atOne)
{
    const QImage down = drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            .scaled(atOne.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage one = atOne.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double sum = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = down.pixel(x, y);
            const QRgb b = one.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) +
                   std::abs(qAlpha(a) - qAlpha(b));
        }
    return sum / (4.0 * one.width() * one.height());
}

}  // namespace ui_test
