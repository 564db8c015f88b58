/*
 * Keeps range, position, colours and caption as plain members. Each setter passes through Store,
 * so only a real change schedules a paint, and calls TellChange when the shown text or value
 * changes. Every position setter clamps with the geometry functions and ends in MoveTo. paintEvent
 * fills the frame, asks ProgressAreas for the areas, then draws the caption once per area, clipped
 * to it, in that area's text colour. Each marquee tick moves the position one unit in the shared
 * direction.
 */
#include "ui/controls/text_progress_ctrl.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>

using namespace ui;

namespace {

// The meter as assistive technology reads it: a progress bar named by the text it shows, whose value
// is its position. It is read, never set.
class MeterAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit MeterAccessible(CTextProgressCtrl* meter) : QAccessibleWidget(meter, QAccessible::ProgressBar) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? Meter().DisplayText() : QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override { return Meter().GetPos(); }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Meter().GetRange().upper; }
    QVariant minimumValue() const override { return Meter().GetRange().lower; }
    QVariant minimumStepSize() const override { return 0; }

private:
    const CTextProgressCtrl& Meter() const { return *static_cast<const CTextProgressCtrl*>(widget()); }
};

QAccessibleInterface* MeterInterface(const QString& key, QObject* object)
{
    auto* meter = qobject_cast<CTextProgressCtrl*>(object);
    return key == QLatin1String("CTextProgressCtrl") && meter != nullptr ? new MeterAccessible(meter) : nullptr;
}

// The frame drawn around the bar, inside the client area.
constexpr int kEdgeWidth = 1;

QRect ToQRect(const PixelRect& r)
{
    return QRect(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

// Starts moving forward; NextMarqueeDirection flips it at each end.
int CTextProgressCtrl::s_marqueeDirection = 1;

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent)
{
    [[maybe_unused]] static const bool readable = (QAccessible::installFactory(&MeterInterface), true);
    // Called here so a new meter, whose default range 0..100 is valid, is opaque from its first
    // paint.
    CoverWhatIsBehind();
    m_onMarqueeTimer = [this] { return OnMarqueeTimer(); };
    m_marqueeTimer.Elapsed.Connect(&m_onMarqueeTimer);
}

CTextProgressCtrl::~CTextProgressCtrl()
{
    m_marqueeTimer.Elapsed.Disconnect(&m_onMarqueeTimer);
}

ProgressRange CTextProgressCtrl::SetRange(int32_t lower, int32_t upper)
{
    // Compared with the new range, so setting the same bounds tells assistive technology nothing.
    const ProgressRange previous = GetRange();
    m_lower = lower;
    m_upper = upper;
    CoverWhatIsBehind();
    if (previous != GetRange())
        TellChange(false);
    return previous;
}

// With a range the paint fills every pixel (the frame, then the bar's and the background's
// areas), so a new position repaints the control alone, not the band behind it; without one
// nothing is painted and what is behind shows.
void CTextProgressCtrl::CoverWhatIsBehind()
{
    setAttribute(Qt::WA_OpaquePaintEvent, m_lower < m_upper);
}

template <class T>
T CTextProgressCtrl::Store(T& member, const T& value)
{
    T previous = member;
    // Comparing first keeps a same-value setter from causing a paint; T needs != and copy
    // assignment.
    if (previous != value) {
        member = value;
        update();
    }
    return previous;
}

void CTextProgressCtrl::TellChange(bool moved)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    if (moved) {
        QAccessibleValueChangeEvent valued(this, m_pos);
        QAccessible::updateAccessibility(&valued);
    }
}

int32_t CTextProgressCtrl::MoveTo(int32_t position)
{
    // Store returns the old value, so this shows whether the clamped position really changed.
    const int32_t previous = Store(m_pos, position);
    if (previous != m_pos)
        TellChange(true);
    return previous;
}

int32_t CTextProgressCtrl::SetPos(int32_t position)
{
    // Example: range 0..100, SetPos(150) stores 100; in the marquee form with width 20 it stores
    // 120.
    return MoveTo(ClampPosition(position, GetRange(), m_marquee, m_marqueeWidth));
}

int32_t CTextProgressCtrl::OffsetPos(int32_t delta)
{
    // Summed in 64 bits, so a large delta cannot overflow before the clamp.
    return MoveTo(ClampPosition(int64_t{m_pos} + delta, GetRange(), m_marquee, m_marqueeWidth));
}

int32_t CTextProgressCtrl::StepIt()
{
    // Wraps before clamping: at 95 with step 10 in 0..100 the meter moves to 5, not 100.
    return MoveTo(ClampPosition(SteppedPosition(m_pos, m_step, GetRange()), GetRange(), m_marquee, m_marqueeWidth));
}

int32_t CTextProgressCtrl::SetStep(int32_t step)
{
    const int32_t previous = m_step;
    m_step = step;
    return previous;
}

QColor CTextProgressCtrl::SetBarColor(const QColor& colour) { return Store(m_crBar, colour); }
QColor CTextProgressCtrl::SetBkColor(const QColor& colour) { return Store(m_crBk, colour); }
QColor CTextProgressCtrl::SetTextColor(const QColor& colour) { return Store(m_crText, colour); }
QColor CTextProgressCtrl::SetTextOnBarColor(const QColor& colour) { return Store(m_crTextOnBar, colour); }

QColor CTextProgressCtrl::Resolved(const QColor& colour, QPalette::ColorRole role) const
{
    // An invalid colour means the palette role, read at each call, so a palette change is
    // followed.
    return colour.isValid() ? colour : palette().color(role);
}

QColor CTextProgressCtrl::GetBarColor() const { return Resolved(m_crBar, QPalette::Highlight); }
QColor CTextProgressCtrl::GetBkColor() const { return Resolved(m_crBk, QPalette::Button); }
QColor CTextProgressCtrl::GetTextColor() const { return Resolved(m_crText, QPalette::WindowText); }
QColor CTextProgressCtrl::GetTextOnBarColor() const { return Resolved(m_crTextOnBar, QPalette::Window); }

bool CTextProgressCtrl::SetShowPercent(bool show)
{
    const bool previous = Store(m_showPercent, show);
    if (previous != show)
        TellChange(false);
    return previous;
}

ProgressAlign CTextProgressCtrl::SetTextAlign(ProgressAlign align)
{
    return Store(m_textAlign, align);
}

void CTextProgressCtrl::SetMarqueeWidth(int32_t percent)
{
    Store(m_marqueeWidth, percent);
}

bool CTextProgressCtrl::SetMarquee(bool on, uint32_t periodMs)
{
    SetShowPercent(false);
    if (on) {
        m_marqueeTimer.SetPeriod(periodMs);
        m_marqueeTimer.Start();
    } else {
        m_marqueeTimer.Stop();
    }
    // Store schedules a paint only if the form actually flipped.
    Store(m_marquee, on);
    return on;
}

void CTextProgressCtrl::SetVertical(bool vertical)
{
    Store(m_vertical, vertical);
}

void CTextProgressCtrl::SetCaption(const QString& caption)
{
    if (Store(m_caption, caption) != caption)
        TellChange(false);
}

QString CTextProgressCtrl::DisplayText() const
{
    return ProgressCaption(m_caption, m_showPercent, ProgressFraction(m_pos, GetRange()));
}

// 100 is the one percentage of three digits, and the digits of a desktop's fonts are of one width.
QString CTextProgressCtrl::LongestText() const
{
    return ProgressCaption(m_caption, m_showPercent, 1.0);
}

QSize CTextProgressCtrl::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Adds 12 pixels across and 6 down: a text 100 pixels wide in a font 13 high gives 112 x 19.
    return {metrics.horizontalAdvance(LongestText()) + 12, metrics.height() + 6};
}

int CTextProgressCtrl::OnMarqueeTimer()
{
    // The direction is chosen from the current position before moving, so the step that reaches an
    // end is the last one that way.
    s_marqueeDirection = NextMarqueeDirection(s_marqueeDirection, m_pos, GetRange(), m_marqueeWidth);
    OffsetPos(s_marqueeDirection);
    return 0;
}

void CTextProgressCtrl::paintEvent(QPaintEvent*)
{
    // With no range nothing is painted, which also keeps ProgressFraction from dividing by zero.
    if (m_lower >= m_upper)
        return;
    QPainter painter(this);
    // The frame as the ground the areas are filled over: filled rectangles cover every pixel of a
    // screen of any device pixel ratio, where a line one point wide may fall between them.
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    const QRect inside = rect().adjusted(kEdgeWidth, kEdgeWidth, -kEdgeWidth, -kEdgeWidth);
    // PixelRect has exclusive edges, so right and bottom are left plus width and top plus height,
    // not QRect's inclusive right() and bottom().
    const PixelRect inner{inside.left(), inside.top(), inside.left() + inside.width(),
                          inside.top() + inside.height()};

    const double fraction = ProgressFraction(m_pos, GetRange());
    const std::vector<ProgressArea> areas =
        ProgressAreas(inner, fraction, {m_vertical, m_marquee, m_marqueeWidth});
    const auto fillOf = [&](ProgressPaint paint) {
        return paint == ProgressPaint::Bar ? GetBarColor() : GetBkColor();
    };
    for (const ProgressArea& area : areas)
        painter.fillRect(ToQRect(area.rect), fillOf(area.paint));

    const QString text = DisplayText();
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const int cx = metrics.horizontalAdvance(text);
    const int cy = metrics.height();
    const TextPoint origin = CaptionOrigin(inner, cx, cy, m_textAlign, m_vertical);
    // One pass per area, each clipped to it, so text crossing the bar's edge changes colour
    // exactly there.
    for (const ProgressArea& area : areas) {
        painter.save();
        painter.setClipRect(ToQRect(area.rect).intersected(inside));
        painter.setPen(area.paint == ProgressPaint::Bar ? GetTextOnBarColor() : GetTextColor());
        // Translate, then rotate, makes the text run upward from the origin; drawing at the ascent
        // puts the text's top edge on the origin.
        painter.translate(origin.x, origin.y);
        if (m_vertical)
            painter.rotate(-90);
        painter.drawText(0, metrics.ascent(), text);
        painter.restore();
    }
}
