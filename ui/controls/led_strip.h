// The LED's lamp strip, drawn by the program itself (see led_geometry.h for its layout).
#pragma once

#include <QColor>
#include <QImage>

namespace ui {

inline const QColor kLedTransparent{255, 0, 255};

// The strip drawn for a screen of `ratio` device pixels to the logical one: 48 x 128 logical
// pixels, each cell 16 x ratio (rounded) pixels wide, and the picture's device pixel ratio that
// cell width over 16. Everything outside the lamps is kLedTransparent.
QImage MakeLedStrip(qreal ratio = 1.0);

}  // namespace ui
