// The main frame's status bar: eight panes of fixed width, found by their identifiers; a pane
// widens only as far as its text needs. The texts come from the active connection and the main
// frame; without an active connection the connection's panes are empty.
#pragma once

#include "ui/common/command_ids.h"

#include <QColor>
#include <QString>

#include <array>

class QLabel;
class QStatusBar;

namespace ui {

struct PaneSpec {
    int id;
    int width;  // pixels, at the least
};

inline constexpr std::array<PaneSpec, 8> kStatusPanes = {{
    {ID_PANE_PORT, 45},
    {ID_PANE_BAUD_RATE, 45},
    {ID_PANE_PORT_STATE, 40},
    {ID_PANE_TRANSFER_MODE, 115},
    {ID_PANE_AUTOSAVE, 63},
    {ID_PANE_LOGGING, 65},
    {ID_PANE_EMPTY_1, 200},
    {ID_PANE_EMPTY_2, 200},
}};

class StatusPanes {
public:
    // Adds the panes to the bar, left to right.
    explicit StatusPanes(QStatusBar& bar);

    void SetText(int id, const QString& text);
    // The colour of the pane's text; an invalid colour: the bar's own.
    void SetTextColour(int id, const QColor& colour);
    // The pane's text; empty for an identifier that is no pane.
    QString Text(int id) const;
    QLabel* Pane(int id) const;

private:
    std::array<QLabel*, kStatusPanes.size()> m_panes{};
    std::array<QColor, kStatusPanes.size()> m_textColours{};
};

}  // namespace ui
