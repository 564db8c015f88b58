// Counts the paint events a widget receives, from the moment the counter is made.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ui_test {

class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

}  // namespace ui_test
