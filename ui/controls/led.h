// A 16 x 16 lamp cut from the lamp strip, drawn for the device pixel ratio it is painted at. The
// owner picks the cell by setting m_row, m_column and m_rowExtra and then calls update(); Blink lights
// the bright column for 300 ms, and a blink during a flash restarts the 300 ms. The flash runs on the
// link layer's Timer, so a user-interface thread must be installed for the lamp to go dark again.
// Assistive technology reads it as a label that says what it shows, in the owner's words, and is told
// when that changes.
#pragma once

#include "link/events/timer.h"
#include "ui/controls/led_geometry.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <boost/function.hpp>

#include <cstdint>

class QPainter;

class CLed : public QWidget {
    Q_OBJECT

public:
    static constexpr uint32_t kFlashMs = 300;

    explicit CLed(QWidget* parent = nullptr);
    ~CLed() override;

    void DrawFrame(QPainter& painter);
    void Blink();
    // What the lamp shows, as assistive technology is told it: one text while it is lit, the other
    // while it is dark or off.
    void SetStateTexts(const QString& lit, const QString& unlit);
    // The text of what it shows now; empty without state texts.
    QString StateText() const;

    QSize sizeHint() const override;

    int32_t m_row = 0;       // pixel offset of the colour row in the strip
    int32_t m_column = 1;    // LedColumn: 0 bright, 1 dark, 2 off
    int32_t m_rowExtra = 0;  // further pixel offset, added to m_row
    int32_t m_timerRunning = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int OnTimer();
    // Paints the lamp at the next paint when the column changes, and tells of a new state text.
    void SetColumn(ui::LedColumn column);
    void TellStateText();

    // Made at the first paint, and again when a paint has another device pixel ratio.
    QPixmap m_strip;
    qreal m_stripRatio = 0;
    QString m_litText;
    QString m_unlitText;
    Timer m_flashTimer;
    boost::function<int()> m_onFlashTimer;
};
