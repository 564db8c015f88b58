/*
 * Sets up one load meter band. The constructor adds a single text progress control. InitMeter
 * gives it the range 0 to 100, its colour and its caption, and the meter's fixed size is fitted
 * again after every font change.
 */
#include "ui/frame/loading_bar.h"

#include "ui/controls/text_progress_ctrl.h"

#include <QEvent>

CLoadingBar::CLoadingBar(QWidget* parent) : QToolBar(parent)
{
    m_meter = new CTextProgressCtrl(this);
    m_meter->setObjectName(QStringLiteral("meter"));
    FitMeter();
    addWidget(m_meter);
}

void CLoadingBar::InitMeter(const QString& caption)
{
    m_meter->SetRange(0, 100);
    m_meter->SetStep(1);
    m_meter->SetBarColor(ui::kLoadBarColour);
    m_meter->SetCaption(caption);
    setWindowTitle(caption.trimmed());
    FitMeter();
}

void CLoadingBar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitMeter();
}

void CLoadingBar::FitMeter()
{
    // The size hint grows with the caption and the font, so a long caption or a large font makes
    // the meter bigger than 173 x 20, never smaller.
    m_meter->setFixedSize(m_meter->sizeHint().expandedTo(QSize(173, 20)));
}

void CLoadingBar::SetLoad(int value)
{
    const ui::ProgressRange range = m_meter->GetRange();
    // The range is checked against the control's own range as InitMeter set it, so a value such as
    // 130 or -1 is dropped and the bar keeps its last position.
    if (value >= range.lower && value <= range.upper)
        m_meter->SetPos(value);
}
