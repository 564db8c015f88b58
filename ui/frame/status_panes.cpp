#include "ui/frame/status_panes.h"

#include <QLabel>
#include <QStatusBar>

#include <algorithm>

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
    for (std::size_t i = 0; i < kStatusPanes.size(); ++i) {
        QLabel* pane = m_panes[i];
        if (kStatusPanes[i].id != id || pane->text() == text)
            continue;
        pane->setText(text);
        // A font wider than the one the widths were made for would cut the text off.
        // The frame on both sides, and the indent of half an "x" that a framed label keeps, twice.
        const QFontMetrics metrics = pane->fontMetrics();
        const int needed = metrics.horizontalAdvance(text) + 2 * pane->frameWidth() + metrics.horizontalAdvance(u'x');
        pane->setFixedWidth(std::max(kStatusPanes[i].width, needed));
    }
}

QString StatusPanes::Text(int id) const
{
    const QLabel* pane = Pane(id);
    return pane != nullptr ? pane->text() : QString();
}

}  // namespace ui
