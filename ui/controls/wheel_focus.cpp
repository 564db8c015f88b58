/*
 * Lets a widget take wheel turns only while it has focus: a filter parented to the widget, so
 * deleted with it, stops the others before they reach it.
 */
#include "ui/controls/wheel_focus.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ui {
namespace {

class WheelOnlyWithFocus final : public QObject {
public:
    explicit WheelOnlyWithFocus(QWidget& box) : QObject(&box), m_box(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_box && event->type() == QEvent::Wheel && !m_box.hasFocus()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_box;
};

}  // namespace

void TakeWheelOnlyWithFocus(QWidget& box)
{
    // StrongFocus leaves out the wheel, so scrolling over the box cannot give it focus.
    box.setFocusPolicy(Qt::StrongFocus);
    box.installEventFilter(new WheelOnlyWithFocus(box));
}

}  // namespace ui
