#include "ui/controls/led.h"

#include "ui/controls/led_geometry.h"
#include "ui/controls/led_strip.h"

#include <QPainter>

using namespace ui;

CLed::CLed(QWidget* parent) : QWidget(parent)
{
    m_strip = QPixmap::fromImage(MakeLedStrip());
    m_strip.setMask(m_strip.createMaskFromColor(kLedTransparent, Qt::MaskInColor));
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
    const LedPoint origin = LedDrawOrigin(width(), height());
    const LedPoint cell = LedSourceCell(m_row, m_column, m_rowExtra);
    painter.drawPixmap(QPoint(origin.x, origin.y), m_strip, QRect(cell.x, cell.y, kLedSize, kLedSize));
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
