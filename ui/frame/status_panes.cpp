#include "ui/frame/status_panes.h"

#include <QLabel>
#include <QStatusBar>

namespace ui {

StatusPanes::StatusPanes(QStatusBar& bar)
{
    for (std::size_t i = 0; i < kStatusPanes.size(); ++i) {
        auto* pane = new QLabel(&bar);
        pane->setObjectName(QStringLiteral("pane_%1").arg(kStatusPanes[i].id));
        pane->setFixedWidth(kStatusPanes[i].width);
        pane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar.addWidget(pane);
        m_panes[i] = pane;
    }
}

QLabel* StatusPanes::Pane(int id) const
{
    for (std::size_t i = 0; i < kStatusPanes.size(); ++i)
        if (kStatusPanes[i].id == id)
            return m_panes[i];
    return nullptr;
}

void StatusPanes::SetText(int id, const QString& text)
{
    if (QLabel* pane = Pane(id))
        pane->setText(text);
}

QString StatusPanes::Text(int id) const
{
    const QLabel* pane = Pane(id);
    return pane != nullptr ? pane->text() : QString();
}

}  // namespace ui
