// Turning the mouse wheel over a widget from a test, as the window system delivers it: through the
// application, so the widget's focus policy and event filters take part.
#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

namespace ui_test {

inline constexpr int kWheelNotchDown = -120;

// One turn of `angle` eighths of a degree (a notch is 120) over the middle of the widget.
inline void TurnWheel(QWidget& widget, int angle)
{
    const QPointF at(widget.width() / 2.0, widget.height() / 2.0);
    QWheelEvent wheel(at, widget.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &wheel);
}

}  // namespace ui_test
