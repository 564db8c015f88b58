#include "ui/controls/led.h"

#include "ui/controls/led_geometry.h"
#include "ui/controls/led_strip.h"

#include <QPaintEngine>
#include <QPainter>

using namespace ui;

CLed::CLed(QWidget* parent) : QWidget(parent)
{
    m_onFlashTimer = [this] { return OnTimer(); };
    m_flashTimer.Elapsed.Connect(&m_onFlashTimer);
}

CLed::~CLed()
{
    m_flashTimer.Elapsed.Disconnect(&m_onFlashTimer);
}

QSize CLed::sizeHint() const
{
    return {kLedSize, kLedSize};
}

void CLed::DrawFrame(QPainter& painter)
{
    // The pixels painted into, a window's or a picture's a widget is rendered into: the painter's
    // device is the widget.
    const qreal ratio = painter.paintEngine()->paintDevice()->devicePixelRatio();
    if (m_strip.isNull() || m_stripRatio != ratio) {
        m_strip = QPixmap::fromImage(MakeLedStrip(ratio));
        m_strip.setMask(m_strip.createMaskFromColor(kLedTransparent, Qt::MaskInColor));
        m_stripRatio = ratio;
    }
    const LedPoint origin = LedDrawOrigin(width(), height());
    const LedPoint cell = LedSourceCell(m_row, m_column, m_rowExtra);
    // The source is in the strip's own pixels.
    const qreal scale = m_strip.devicePixelRatio();
    painter.drawPixmap(QRectF(origin.x, origin.y, kLedSize, kLedSize), m_strip,
                       QRectF(cell.x * scale, cell.y * scale, kLedSize * scale, kLedSize * scale));
}

void CLed::Blink()
{
    if (m_timerRunning == 1)
        m_flashTimer.Stop();
    m_timerRunning = 1;
    SetColumn(LedColumn::Bright);
    // A new period restarts the phase; Start alone would keep the phase of an earlier flash.
    m_flashTimer.SetPeriod(kFlashMs);
    m_flashTimer.Start();
}

int CLed::OnTimer()
{
    SetColumn(LedColumn::Dark);
    m_flashTimer.Stop();
    m_timerRunning = 0;
    return 0;
}

void CLed::SetColumn(LedColumn column)
{
    const auto next = static_cast<int32_t>(column);
    if (m_column == next)
        return;
    m_column = next;
    update();
}

void CLed::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawFrame(painter);
}
