// The arithmetic of the text progress bar: position rules, the areas it fills and where its
// caption goes. Rectangles are in pixels with exclusive right and bottom edges.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace ui {

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

struct ProgressRange {
    int32_t lower = 0;
    int32_t upper = 100;
    bool operator==(const ProgressRange&) const = default;
};

enum class ProgressAlign : int32_t { Start = 0, Centre = 1, End = 2 };

// How an area is painted: its fill and the colour its slice of the caption is drawn in.
enum class ProgressPaint { Background, Bar };

struct ProgressArea {
    PixelRect rect;
    ProgressPaint paint = ProgressPaint::Background;
    bool operator==(const ProgressArea&) const = default;
};

struct ProgressShape {
    bool vertical = false;
    bool marquee = false;
    int32_t marqueeWidth = 20;  // percent of the bar's length
};

// The highest position: the upper bound, or in the marquee form the point where the whole
// segment has left the bar, (100 + width) percent of it.
int32_t MaximumPosition(ProgressRange range, bool marquee, int32_t marqueeWidth);

// The position stored for a request: never below lower, never above MaximumPosition.
int32_t ClampPosition(int64_t position, ProgressRange range, bool marquee, int32_t marqueeWidth);

// One step before clamping: a step past one end comes back in from the other end by what it overshot.
int64_t SteppedPosition(int32_t position, int32_t step, ProgressRange range);

// The marquee's direction after the position was read: +1 turns at MaximumPosition, -1 at lower.
int NextMarqueeDirection(int direction, int32_t position, ProgressRange range, int32_t marqueeWidth);

// Share of the range covered; only meaningful while lower is below upper.
double ProgressFraction(int32_t position, ProgressRange range);

// The caption followed, when asked, by "(%d%%)" of the fraction rounded half up.
QString ProgressCaption(const QString& caption, bool showPercent, double fraction);

// The areas inside the frame, in painting order. The normal form always has the bar and the area
// after it (either may be empty); the marquee form has a segment and only the areas beside it
// that the segment leaves uncovered.
std::vector<ProgressArea> ProgressAreas(const PixelRect& inner, double fraction, const ProgressShape& shape);

struct TextPoint {
    int x = 0;
    int y = 0;
    bool operator==(const TextPoint&) const = default;
};

// Where the caption of the measured size starts. Horizontal: its top-left corner. Vertical (text
// reading upward): the point at its bottom-left, its extent running up by textWidth and right by
// textHeight.
TextPoint CaptionOrigin(const PixelRect& inner, int textWidth, int textHeight, ProgressAlign align, bool vertical);

}  // namespace ui
