/*
 * Pure arithmetic with no widget state. Positions are clamped against a maximum that the marquee
 * form raises past the upper bound, and steps wrap around the range. The inner rectangle is split
 * into bar and background areas in painting order, and the caption's text and start point come
 * from the same fraction.
 */
#include "ui/controls/progress_geometry.h"

#include <algorithm>

namespace ui {

namespace {

// Lengths along the bar are truncated toward zero, as the bar has whole pixels.
int Portion(int length, double fraction)
{
    return static_cast<int>(length * fraction);
}

int SegmentLength(int length, int32_t marqueeWidth)
{
    // Rounds to nearest: a 200-pixel bar at width 20 gives (4000 + 50) / 100 = 40; the 64-bit
    // product cannot overflow for any int length.
    return static_cast<int>((static_cast<int64_t>(length) * marqueeWidth + 50) / 100);
}

}  // namespace

int32_t MaximumPosition(ProgressRange range, bool marquee, int32_t marqueeWidth)
{
    if (!marquee)
        return range.upper;
    // Example: upper 100, width 20 gives (12000 + 0.5) / 100 = 120.005, truncated to 120; the
    // clamp keeps a huge upper within int32 before the cast.
    const double maximum = ((100.0 + marqueeWidth) * range.upper + 0.5) / 100.0;
    return static_cast<int32_t>(std::clamp(maximum, double(INT32_MIN), double(INT32_MAX)));
}

int32_t ClampPosition(int64_t position, ProgressRange range, bool marquee, int32_t marqueeWidth)
{
    const int64_t maximum = MaximumPosition(range, marquee, marqueeWidth);
    // The maximum is applied first and lower last, so when lower is above the maximum the result
    // is lower.
    if (position > maximum)
        position = maximum;
    if (position < range.lower)
        position = range.lower;
    return static_cast<int32_t>(position);
}

int64_t SteppedPosition(int32_t position, int32_t step, ProgressRange range)
{
    const int64_t next = int64_t{position} + step;
    // Example: range 0..100, position 95, step 10 gives 105, which comes back as 5; position 3,
    // step -10 gives -7, which comes back as 100 - 7 = 93.
    if (next < range.lower)
        return range.upper - (range.lower - next);
    if (next > range.upper)
        return range.lower + (next - range.upper);
    return next;
}

int NextMarqueeDirection(int direction, int32_t position, ProgressRange range, int32_t marqueeWidth)
{
    if (direction == 1 && position >= MaximumPosition(range, true, marqueeWidth))
        return -1;
    if (direction == -1 && position <= range.lower)
        return 1;
    return direction;
}

double ProgressFraction(int32_t position, ProgressRange range)
{
    return (double(position) - range.lower) / (double(range.upper) - range.lower);
}

QString ProgressCaption(const QString& caption, bool showPercent, double fraction)
{
    if (!showPercent)
        return caption;
    // Rounds half up: caption "Saving" at fraction 0.125 becomes "Saving(13%)".
    return caption + QStringLiteral("(%1%)").arg(static_cast<int>(fraction * 100.0 + 0.5));
}

std::vector<ProgressArea> ProgressAreas(const PixelRect& inner, double fraction, const ProgressShape& shape)
{
    std::vector<ProgressArea> areas;
    if (!shape.marquee) {
        if (shape.vertical) {
            const int top = inner.bottom - Portion(inner.Height(), fraction);
            areas.push_back({{inner.left, top, inner.right, inner.bottom}, ProgressPaint::Bar});
            areas.push_back({{inner.left, inner.top, inner.right, top}, ProgressPaint::Background});
        } else {
            const int right = inner.left + Portion(inner.Width(), fraction);
            areas.push_back({{inner.left, inner.top, right, inner.bottom}, ProgressPaint::Bar});
            areas.push_back({{right, inner.top, inner.right, inner.bottom}, ProgressPaint::Background});
        }
        return areas;
    }
    if (shape.vertical) {
        // The segment ends at the fraction point and runs down by its length; the background below
        // it is added only if it stops short of the bottom, the one above only if it does not
        // reach the top.
        int top = inner.bottom - Portion(inner.Height(), fraction);
        int bottom = std::max(top + SegmentLength(inner.Height(), shape.marqueeWidth), inner.top);
        if (bottom >= inner.bottom)
            bottom = inner.bottom;
        else
            areas.push_back({{inner.left, bottom, inner.right, inner.bottom}, ProgressPaint::Background});
        const bool reachesTop = top <= inner.top;
        if (reachesTop)
            top = inner.top;
        areas.push_back({{inner.left, top, inner.right, bottom}, ProgressPaint::Bar});
        if (!reachesTop)
            areas.push_back({{inner.left, inner.top, inner.right, top}, ProgressPaint::Background});
        return areas;
    }
    // Example: inner 0..200, fraction 0.5, width 20: right 100, left 60, giving background 0..60,
    // bar 60..100, background 100..200.
    int right = inner.left + Portion(inner.Width(), fraction);
    int left = std::min(right - SegmentLength(inner.Width(), shape.marqueeWidth), inner.right);
    if (left <= inner.left)
        left = inner.left;
    else
        areas.push_back({{inner.left, inner.top, left, inner.bottom}, ProgressPaint::Background});
    const bool reachesEnd = right >= inner.right;
    if (reachesEnd)
        right = inner.right;
    areas.push_back({{left, inner.top, right, inner.bottom}, ProgressPaint::Bar});
    if (!reachesEnd)
        areas.push_back({{right, inner.top, inner.right, inner.bottom}, ProgressPaint::Background});
    return areas;
}

TextPoint CaptionOrigin(const PixelRect& inner, int textWidth, int textHeight, ProgressAlign align, bool vertical)
{
    if (vertical) {
        // Vertical text is later rotated -90 degrees about this point, so it runs up from y by
        // textWidth; Start puts that point near the bottom.
        TextPoint point{inner.left + (inner.Width() - textHeight) / 2, 0};
        switch (align) {
        case ProgressAlign::Start: point.y = inner.bottom - 3; break;
        case ProgressAlign::End: point.y = inner.top + textWidth + 2; break;
        default: point.y = inner.top + (inner.Height() - textWidth) / 2 + textWidth; break;
        }
        return point;
    }
    TextPoint point{0, inner.top + (inner.Height() - textHeight) / 2};
    switch (align) {
    case ProgressAlign::Start: point.x = inner.left + 2; break;
    case ProgressAlign::End: point.x = inner.right - textWidth - 3; break;
    default: point.x = inner.left + (inner.Width() - textWidth) / 2; break;
    }
    return point;
}

}  // namespace ui
