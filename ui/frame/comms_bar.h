// CCommsBar: the main frame's communications bar: the port box, the baud box and the bus-activity
// LED. The box colour says the state of the active connection's port: white at first, yellow not
// open, green open, red cannot be opened (busy, not present, forbidden or refused otherwise). The
// owner acts on a user's choice through the hooks; filling and selecting from the program never
// calls them. The mouse wheel chooses only in a box that has the focus: a turn while the pointer
// merely crosses a box is no choice. The lamp tells a screen reader whether a bus-load report has
// just come.
#pragma once

#include "ui/common/port_entries.h"

#include <QColor>
#include <QComboBox>
#include <QToolBar>

#include <cstdint>
#include <functional>
#include <vector>

class CLed;
class CPortComboBox;
class PortList;

namespace ui {

inline const QColor kPortInitial{255, 255, 255};
inline const QColor kPortNotOpen{255, 255, 0};
inline const QColor kPortOpen{0, 255, 0};
// Cannot be opened, whatever the reason.
inline const QColor kPortInUse{255, 0, 0};

}  // namespace ui

class CCommsBar final : public QToolBar {
    Q_OBJECT

public:
    explicit CCommsBar(QWidget* parent = nullptr);

    void FillPortList(const PortList& ports);
    void FillBaudList(const std::vector<int32_t>& rates);
    void SelectPort(int port);
    // The port the active connection keeps though it is not present: its entry says so, kept through
    // refills, until another port (0 for none) is given. Selects nothing.
    void ShowAbsentPort(int port);
    void SelectBaudRate(int baud);
    // The keyboard focus to the port box, as F6 gives it.
    void FocusPortBox();
    // The port box is shown with its window: neither the bar nor the box is hidden.
    bool IsPortBoxShown() const;
    // The bar as wide as its controls: none of them is ever put behind the bar's "»", out of reach of
    // Tab and F6; the main frame gives the bar a row of its own instead.
    QSize minimumSizeHint() const override;
    // The port colour, set on the box and redrawn at once.
    void SetPortColour(const QColor& colour);
    void ShowPortNotOpen() { SetPortColour(ui::kPortNotOpen); }
    const QColor& PortColour() const { return m_editBkColor; }

    // The item data of the selected entries: 0 for the empty port entry; -1 with no entry.
    int SelectedPort() const;
    int SelectedBaudRate() const;

    // A user's doing: the port list is about to drop down; a port or a rate was chosen.
    std::function<void()> m_onPortDropDown;
    std::function<void(int port)> m_onPortSelChange;
    std::function<void(int baud)> m_onBaudSelChange;

    QComboBox* m_cbBaud;
    CPortComboBox* m_cbPort;
    CLed* m_led;
    QColor m_editBkColor = ui::kPortInitial;
    QColor m_editTextColor{0, 0, 0};

private:
    // Fills the box with the ports present and the absent port, keeping the selected port.
    void FillPortBox();

    std::vector<ui::PortEntry> m_presentPorts;
    int m_absentPort = 0;
};
