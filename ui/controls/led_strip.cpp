#include "ui/controls/led_strip.h"

#include "ui/controls/led_geometry.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <array>

namespace ui {

namespace {

// Lamp edges are not smoothed: a blended edge pixel would be neither the lamp nor transparent.
// Sizes are in the strip's own pixels, so a lamp drawn for a denser screen has its detail.
void DrawLamp(QPainter& painter, const QRect& cell, int diameter, int line, const QColor& lit, const QColor& body)
{
    const int inset = (cell.width() - diameter) / 2;
    const QRect lamp(cell.left() + inset, cell.top() + inset, diameter, diameter);
    QRadialGradient glow(QPointF(lamp.left() + diameter * 0.35, lamp.top() + diameter * 0.35), diameter * 0.75);
    glow.setColorAt(0.0, lit);
    glow.setColorAt(1.0, body);
    painter.setPen(QPen(body.darker(160), line));
    painter.setBrush(glow);
    // The unsmoothed outline straddles the ellipse, and a one-pixel line lies right of and below
    // it: the ellipse is drawn the outline's halves in from the lamp's edges, so the outline fills
    // the lamp to its edge and not past it.
    const int before = line / 2;
    const int after = line - before;
    painter.drawEllipse(lamp.adjusted(before, before, -after, -after));
}

}  // namespace

QImage MakeLedStrip(qreal ratio)
{
    const int cellPixels = std::max(1, qRound(kLedSize * ratio));
    const qreal scale = qreal(cellPixels) / kLedSize;
    QImage strip(kLedStripColumns * cellPixels, kLedStripRows * cellPixels, QImage::Format_RGB32);
    strip.fill(kLedTransparent);
    const std::array<QColor, 4> colours = {QColor(255, 0, 0), QColor(0, 224, 0), QColor(255, 224, 0),
                                           QColor(0, 96, 255)};
    const int line = std::max(1, qRound(scale));
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < kLedStripRows; ++row) {
        const QColor colour = colours[static_cast<std::size_t>(row % 4)];
        const int diameter = qRound((row < 4 ? 10 : 14) * scale);
        const auto cell = [&](LedColumn column) {
            return QRect(static_cast<int>(column) * cellPixels, row * cellPixels, cellPixels, cellPixels);
        };
        DrawLamp(painter, cell(LedColumn::Bright), diameter, line, colour.lighter(170), colour);
        DrawLamp(painter, cell(LedColumn::Dark), diameter, line, colour.darker(200), colour.darker(350));
        DrawLamp(painter, cell(LedColumn::Off), diameter, line, QColor(200, 200, 200), QColor(120, 120, 120));
    }
    painter.end();
    strip.setDevicePixelRatio(scale);
    return strip;
}

}  // namespace ui
