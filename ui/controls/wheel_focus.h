// Boxes that take the mouse wheel only once they have the focus (a click or Tab), so a wheel turned
// while the pointer crosses a bar or a page changes no choice on its way.
#pragma once

class QWidget;

namespace ui {

// From now on `box` ignores the wheel while it has no focus, and the wheel no longer gives it the
// focus. The filter doing it is a child of the box and goes with it.
void TakeWheelOnlyWithFocus(QWidget& box);

}  // namespace ui
