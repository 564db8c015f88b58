// The main frame's status bar: eight panes of fixed width, found by their identifiers. The texts
// come from the active connection and the main frame; without an active connection the
// connection's panes keep their last text.
#pragma once

#include <QString>

#include <array>

class QLabel;
class QStatusBar;

namespace ui {

struct PaneSpec {
    int id;
    int width;  // pixels
};

inline constexpr std::array<PaneSpec, 8> kStatusPanes = {{
    {40009, 45},   // port
    {40010, 45},   // baud rate
    {40011, 40},   // open or closed
    {40012, 115},  // operating mode
    {40013, 63},   // autosave
    {40014, 65},   // logging
    {40016, 200},  // always empty
    {40015, 200},  // always empty
}};

class StatusPanes {
public:
    // Adds the panes to the bar, left to right.
    explicit StatusPanes(QStatusBar& bar);

    void SetText(int id, const QString& text);
    // The pane's text; empty for an identifier that is no pane.
    QString Text(int id) const;
    QLabel* Pane(int id) const;

private:
    std::array<QLabel*, kStatusPanes.size()> m_panes{};
};

}  // namespace ui
