// The LED's lamp strip, drawn by the program itself (see led_geometry.h for its layout).
#pragma once

#include <QColor>
#include <QImage>

namespace ui {

inline const QColor kLedTransparent{255, 0, 255};

// 48 x 128 pixels; everything outside the lamps is kLedTransparent.
QImage MakeLedStrip();

}  // namespace ui
