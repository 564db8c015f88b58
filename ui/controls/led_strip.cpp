#include "ui/controls/led_strip.h"

#include "ui/controls/led_geometry.h"

#include <QPainter>
#include <QRadialGradient>

#include <array>

namespace ui {

namespace {

// Lamp edges are not smoothed: a blended edge pixel would be neither the lamp nor transparent.
void DrawLamp(QPainter& painter, const QRect& cell, int diameter, const QColor& lit, const QColor& body)
{
    const int inset = (kLedSize - diameter) / 2;
    const QRect lamp(cell.left() + inset, cell.top() + inset, diameter, diameter);
    QRadialGradient glow(QPointF(lamp.left() + diameter * 0.35, lamp.top() + diameter * 0.35), diameter * 0.75);
    glow.setColorAt(0.0, lit);
    glow.setColorAt(1.0, body);
    painter.setPen(QPen(body.darker(160), 1));
    painter.setBrush(glow);
    painter.drawEllipse(lamp.adjusted(0, 0, -1, -1));
}

}  // namespace

QImage MakeLedStrip()
{
    QImage strip(kLedStripColumns * kLedSize, kLedStripRows * kLedSize, QImage::Format_RGB32);
    strip.fill(kLedTransparent);
    const std::array<QColor, 4> colours = {QColor(255, 0, 0), QColor(0, 224, 0), QColor(255, 224, 0),
                                           QColor(0, 96, 255)};
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int row = 0; row < kLedStripRows; ++row) {
        const QColor colour = colours[static_cast<std::size_t>(row % 4)];
        const int diameter = row < 4 ? 10 : 14;
        const auto cell = [&](LedColumn column) {
            return QRect(static_cast<int>(column) * kLedSize, row * kLedSize, kLedSize, kLedSize);
        };
        DrawLamp(painter, cell(LedColumn::Bright), diameter, colour.lighter(170), colour);
        DrawLamp(painter, cell(LedColumn::Dark), diameter, colour.darker(200), colour.darker(350));
        DrawLamp(painter, cell(LedColumn::Off), diameter, QColor(200, 200, 200), QColor(120, 120, 120));
    }
    return strip;
}

}  // namespace ui
