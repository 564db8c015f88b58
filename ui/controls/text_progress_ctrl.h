// A progress bar that paints its caption, and optionally the percentage, across the bar: the part
// of the text over the bar in one colour, the rest in another. It has a vertical form (text reading
// upward) and a marquee form (a segment bouncing along the bar on a timer). Colours left unset
// follow the palette: bar Highlight, background Button, caption WindowText, caption over the bar
// Window. A change of any value is painted at the next paint (update()); setting a value it
// already holds paints nothing. Assistive technology reads it as a progress bar named by the text it
// shows, its position as its value, and is told when either changes.
#pragma once

#include "link/events/timer.h"
#include "ui/controls/progress_geometry.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <boost/function.hpp>

#include <cstdint>

class CTextProgressCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CTextProgressCtrl(QWidget* parent = nullptr);
    ~CTextProgressCtrl() override;

    // The range is stored as given and not repainted; a lower bound not below the upper one
    // draws nothing. Returns the previous range.
    ui::ProgressRange SetRange(int32_t lower, int32_t upper);
    ui::ProgressRange GetRange() const { return {m_lower, m_upper}; }
    // Position setters clamp (see MaximumPosition) and return the previous position.
    int32_t SetPos(int32_t position);
    int32_t OffsetPos(int32_t delta);
    int32_t StepIt();
    int32_t GetPos() const { return m_pos; }
    int32_t SetStep(int32_t step);

    // Setters return the previous stored colour, invalid when it was unset; an invalid colour
    // unsets. Getters return the colour in use.
    QColor SetBarColor(const QColor& colour);
    QColor SetBkColor(const QColor& colour);
    QColor SetTextColor(const QColor& colour);
    QColor SetTextOnBarColor(const QColor& colour);
    QColor GetBarColor() const;
    QColor GetBkColor() const;
    QColor GetTextColor() const;
    QColor GetTextOnBarColor() const;

    bool SetShowPercent(bool show);
    ui::ProgressAlign SetTextAlign(ui::ProgressAlign align);
    void SetMarqueeWidth(int32_t percent);
    // Switches the marquee form on (stepping every periodMs) or off; either way the percentage is
    // no longer shown. Returns on.
    bool SetMarquee(bool on, uint32_t periodMs);
    bool IsMarquee() const { return m_marquee; }
    void SetVertical(bool vertical);

    void SetCaption(const QString& caption);
    const QString& Caption() const { return m_caption; }
    // The caption as painted, with the percentage when shown.
    QString DisplayText() const;
    // The widest text the meter can show: its caption, with the percentage at 100 when shown.
    QString LongestText() const;

    // Room for the longest text in the meter's font, with a margin.
    QSize sizeHint() const override;

    // Shared by every marquee, so two bars in the marquee form at once disturb each other.
    static int s_marqueeDirection;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int OnMarqueeTimer();
    // Stores the clamped position and tells of a move; returns the previous one.
    int32_t MoveTo(int32_t position);
    // Tells assistive technology that the shown text changed, and with `moved` the value too.
    void TellChange(bool moved);
    void CoverWhatIsBehind();
    QColor Resolved(const QColor& colour, QPalette::ColorRole role) const;
    // Stores the value, scheduling a paint only when it differs; returns the previous one.
    template <class T>
    T Store(T& member, const T& value);

    bool m_showPercent = true;
    QColor m_crBar;
    QColor m_crBk;
    QColor m_crText;
    QColor m_crTextOnBar;
    ui::ProgressAlign m_textAlign = ui::ProgressAlign::Centre;
    int32_t m_pos = 0;
    int32_t m_step = 10;
    int32_t m_lower = 0;
    int32_t m_upper = 100;
    int32_t m_marqueeWidth = 20;
    bool m_marquee = false;
    bool m_vertical = false;
    QString m_caption;
    Timer m_marqueeTimer;
    boost::function<int()> m_onMarqueeTimer;
};
