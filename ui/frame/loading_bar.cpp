#include "ui/frame/loading_bar.h"

#include "ui/controls/text_progress_ctrl.h"

CLoadingBar::CLoadingBar(QWidget* parent) : QToolBar(parent)
{
    m_meter = new CTextProgressCtrl(this);
    m_meter->setObjectName(QStringLiteral("meter"));
    m_meter->setFixedSize(173, 20);
    addWidget(m_meter);
}

void CLoadingBar::InitMeter(const QString& caption)
{
    m_meter->SetRange(0, 100);
    m_meter->SetStep(1);
    m_meter->SetBarColor(ui::kLoadBarColour);
    m_meter->SetCaption(caption);
    setWindowTitle(caption.trimmed());
}

void CLoadingBar::SetLoad(int value)
{
    const ui::ProgressRange range = m_meter->GetRange();
    if (value >= range.lower && value <= range.upper)
        m_meter->SetPos(value);
}
