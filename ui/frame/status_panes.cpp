#include "ui/frame/status_panes.h"

#include <QLabel>
#include <QStatusBar>

#include <algorithm>

namespace ui {

namespace {

// The position of the pane in the bar, or -1 for an identifier that is no pane.
int IndexOf(int id)
{
    const auto found =
        std::find_if(kStatusPanes.begin(), kStatusPanes.end(), [id](const PaneSpec& p) { return p.id == id; });
    return found == kStatusPanes.end() ? -1 : static_cast<int>(found - kStatusPanes.begin());
}

}  // namespace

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
    const int index = IndexOf(id);
    return index < 0 ? nullptr : m_panes[static_cast<std::size_t>(index)];
}

void StatusPanes::SetText(int id, const QString& text)
{
    const int index = IndexOf(id);
    if (index < 0)
        return;
    QLabel* pane = m_panes[static_cast<std::size_t>(index)];
    if (pane->text() == text)
        return;
    pane->setText(text);
    // A font wider than the one the widths were made for would cut the text off.
    // The frame on both sides, and the indent of half an "x" that a framed label keeps, twice.
    const QFontMetrics metrics = pane->fontMetrics();
    const int needed = metrics.horizontalAdvance(text) + 2 * pane->frameWidth() + metrics.horizontalAdvance(u'x');
    pane->setFixedWidth(std::max(kStatusPanes[static_cast<std::size_t>(index)].width, needed));
}

void StatusPanes::SetTextColour(int id, const QColor& colour)
{
    const int index = IndexOf(id);
    if (index < 0 || m_textColours[static_cast<std::size_t>(index)] == colour)
        return;
    m_textColours[static_cast<std::size_t>(index)] = colour;
    // A palette that sets nothing gives the pane the bar's again.
    QPalette palette;
    if (colour.isValid())
        palette.setColor(QPalette::WindowText, colour);
    m_panes[static_cast<std::size_t>(index)]->setPalette(palette);
}

QString StatusPanes::Text(int id) const
{
    const QLabel* pane = Pane(id);
    return pane != nullptr ? pane->text() : QString();
}

}  // namespace ui
