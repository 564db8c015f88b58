/*
 * Paints one 16 x 16 cell of the lamp strip and lights it for a blink. The strip pixmap is rebuilt
 * whenever the painter's device pixel ratio differs from the one it was made for. Each column
 * change goes through SetColumn, which schedules the repaint and compares the state text before
 * and after, so assistive technology is told only of real changes. A factory installed once per
 * process makes every CLed read as static text named by StateText.
 */
#include "ui/controls/led.h"

#include "ui/controls/led_geometry.h"
#include "ui/controls/led_strip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPaintEngine>
#include <QPainter>

using namespace ui;

namespace {

// The lamp as assistive technology reads it: a label of what it shows.
class LampAccessible final : public QAccessibleWidget {
public:
    explicit LampAccessible(CLed* lamp) : QAccessibleWidget(lamp, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override
    {
        const QString shown = static_cast<const CLed*>(widget())->StateText();
        // Only the Name is replaced, and only when a state text is set; an empty one leaves the
        // widget's own accessible name.
        return kind == QAccessible::Name && !shown.isEmpty() ? shown : QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* LampInterface(const QString& key, QObject* object)
{
    auto* lamp = qobject_cast<CLed*>(object);
    return key == QLatin1String("CLed") && lamp != nullptr ? new LampAccessible(lamp) : nullptr;
}

}  // namespace

CLed::CLed(QWidget* parent) : QWidget(parent)
{
    // The static's initialiser runs once per process, so the factory is installed when the first
    // lamp is made and never again.
    [[maybe_unused]] static const bool readable = (QAccessible::installFactory(&LampInterface), true);
    m_onFlashTimer = [this] { return OnTimer(); };
    m_flashTimer.Elapsed.Connect(&m_onFlashTimer);
}

CLed::~CLed()
{
    // Members are destroyed in reverse order, so m_onFlashTimer, whose address Connect was given,
    // goes before m_flashTimer; it is disconnected here first.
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
    // Example: a lamp painted at ratio 1 and then at ratio 2 rebuilds the strip at 96 x 256
    // pixels; later paints at ratio 2 reuse it.
    if (m_strip.isNull() || m_stripRatio != ratio) {
        m_strip = QPixmap::fromImage(MakeLedStrip(ratio));
        m_strip.setMask(m_strip.createMaskFromColor(kLedTransparent, Qt::MaskInColor));
        m_stripRatio = ratio;
    }
    const LedPoint origin = LedDrawOrigin(width(), height());
    const LedPoint cell = LedSourceCell(m_row, m_column, m_rowExtra);
    // The source is in the strip's own pixels.
    const qreal scale = m_strip.devicePixelRatio();
    // Example: at ratio 1.5 the cell is 24 pixels, so column 1 (x 16) is read from x 24, 24 pixels
    // wide.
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
    const QString before = StateText();
    m_column = next;
    update();
    if (StateText() != before)
        TellStateText();
}

void CLed::SetStateTexts(const QString& lit, const QString& unlit)
{
    m_litText = lit;
    m_unlitText = unlit;
    TellStateText();
}

QString CLed::StateText() const
{
    return m_column == static_cast<int32_t>(LedColumn::Bright) ? m_litText : m_unlitText;
}

void CLed::TellStateText()
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
}

void CLed::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawFrame(painter);
}
