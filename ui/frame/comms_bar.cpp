/*
 * Builds the communications toolbar from a port box, a baud box and an LED, and passes the user's
 * choices to the owner's hooks. Only QComboBox::activated is connected, and Qt emits it for user
 * interaction alone. So setCurrentIndex calls from FillPortBox, FillBaudList or SelectData never
 * reach the hooks. The port entries come from two parts kept apart, the present ports and one
 * absent port, and are merged again at each fill.
 */
#include "ui/frame/comms_bar.h"

#include "ui/controls/led.h"
#include "ui/controls/led_geometry.h"
#include "ui/controls/wheel_focus.h"
#include "ui/frame/port_combo_box.h"


using namespace ui;

namespace {

int SelectedData(const QComboBox& box)
{
    // With nothing selected this gives -1; otherwise it gives the selected entry's int data.
    return box.currentIndex() < 0 ? -1 : box.currentData().toInt();
}

// Selects the first entry holding the data unless the selected one already does; none leaves the
// selection as it is.
void SelectData(QComboBox& box, int data)
{
    // This early return keeps the selection from jumping to an earlier entry that holds the same
    // data.
    if (box.currentIndex() >= 0 && SelectedData(box) == data)
        return;
    const int index = box.findData(data);
    if (index >= 0)
        box.setCurrentIndex(index);
}

}  // namespace

CCommsBar::CCommsBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("commsBar"));
    setWindowTitle(QStringLiteral("Communications"));
    m_cbBaud = new QComboBox(this);
    m_cbBaud->setObjectName(QStringLiteral("baudBox"));
    m_cbBaud->setFixedWidth(125);
    m_cbPort = new CPortComboBox(this);
    m_cbPort->setObjectName(QStringLiteral("portBox"));
    // As wide as the style makes a box for its longest entry, again at each refill and font.
    m_cbPort->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // With a fixed policy, the width AdjustToContents computes is the width the box gets.
    m_cbPort->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_cbPort->setMaxVisibleItems(10);
    m_led = new CLed(this);
    m_led->setObjectName(QStringLiteral("led"));
    m_led->setFixedSize(26, 16);
    addWidget(m_cbPort);
    addWidget(m_cbBaud);
    addWidget(m_led);
    ui::TakeWheelOnlyWithFocus(*m_cbPort);
    ui::TakeWheelOnlyWithFocus(*m_cbBaud);

    // The lamp starts dark and is redrawn at once, since no bus-load report has come yet.
    m_led->m_row = LedRowOffset(LedColour::Green, false);
    m_led->m_column = static_cast<int32_t>(LedColumn::Dark);
    m_led->m_rowExtra = 0;
    m_led->update();
    m_led->SetStateTexts(QStringLiteral("Bus-load report received"), QStringLiteral("No bus-load report"));

    // The hook is read at call time, so the owner may set it after construction; an unset hook is
    // skipped.
    m_cbPort->m_onDropDown = [this] {
        if (m_onPortDropDown)
            m_onPortDropDown();
    };
    connect(m_cbPort, &QComboBox::activated, this, [this](int index) {
        if (m_onPortSelChange)
            m_onPortSelChange(m_cbPort->itemData(index).toInt());
    });
    connect(m_cbBaud, &QComboBox::activated, this, [this](int index) {
        if (m_onBaudSelChange)
            m_onBaudSelChange(m_cbBaud->itemData(index).toInt());
    });
}

QSize CCommsBar::minimumSizeHint() const
{
    // Making the minimum equal the size hint keeps any layout from shrinking the bar below its
    // controls.
    return sizeHint();
}

void CCommsBar::FillPortList(const PortList& ports)
{
    m_presentPorts = PortBoxEntries(ports);
    FillPortBox();
}

void CCommsBar::ShowAbsentPort(int port)
{
    // Giving the same port again skips the refill.
    if (port == m_absentPort)
        return;
    m_absentPort = port;
    FillPortBox();
}

void CCommsBar::FillPortBox()
{
    // The selection is read before clear() drops it. PortEntryToSelect then finds it again among
    // the new entries.
    const int selected = SelectedData(*m_cbPort);
    const std::vector<PortEntry> entries = WithAbsentPort(m_presentPorts, m_absentPort);
    m_cbPort->clear();
    for (const PortEntry& entry : entries)
        m_cbPort->addItem(entry.text, entry.port);
    m_cbPort->setCurrentIndex(PortEntryToSelect(entries, selected));
}

void CCommsBar::FillBaudList(const std::vector<int32_t>& rates)
{
    m_cbBaud->clear();
    for (int32_t rate : rates)
        m_cbBaud->addItem(QString::number(rate), rate);
    // After a refill the first rate is selected. An empty list leaves none, and SelectedBaudRate
    // then gives -1.
    if (m_cbBaud->count() > 0)
        m_cbBaud->setCurrentIndex(0);
}

void CCommsBar::SelectPort(int port)
{
    SelectData(*m_cbPort, port);
}

void CCommsBar::SelectBaudRate(int baud)
{
    SelectData(*m_cbBaud, baud);
}

void CCommsBar::FocusPortBox()
{
    m_cbPort->setFocus(Qt::TabFocusReason);
}

bool CCommsBar::IsPortBoxShown() const
{
    // This is false when the bar or the box is hidden, whether or not the window itself is shown.
    return m_cbPort->isVisibleTo(window());
}

int CCommsBar::SelectedPort() const
{
    return SelectedData(*m_cbPort);
}

int CCommsBar::SelectedBaudRate() const
{
    return SelectedData(*m_cbBaud);
}

void CCommsBar::SetPortColour(const QColor& colour)
{
    m_editBkColor = colour;
    // The text colour stays as it was; update() repaints the bar.
    m_cbPort->SetColours(colour, m_editTextColor);
    update();
}
