/*
 * Binds a report list to a CNetworkListModel that the document's bus events feed, and keeps the
 * highlighted row on the connection's shown device. The constructor builds the list and sends
 * header, click, arrow-key, right-click and focus input to the view's handlers. OnInitialUpdate
 * empties the model, then subscribes it to the node, claim, product, instance and port events, and
 * subscribes FollowShownDevice to the selection's device changes. Row input goes through the
 * model's row-to-address mapping into the selection, and Refresh empties the model before it has
 * the document forget and query the network again.
 */
#include "ui/views/network/network_view.h"

#include "link/commands/n2k_requests.h"
#include "ui/document/doc_services.h"
#include "ui/document/conn_doc.h"
#include "ui/views/list_helpers.h"

#include <QHeaderView>
#include <QTableView>

#include <memory>

CNetworkView::CNetworkView(CNMEAConnDoc& document, QWidget* parent)
    : CConnView(ui::ViewKind::Network, document, parent),
      m_model(new CNetworkListModel(document.Bus(), document.Services().NameTable(), document.Services().LibN2K(), this))
{
    // The concrete list is kept in `list` because its callback members are set below; m_list holds
    // the same object as a plain QTableView.
    ui::CReportListCtrl* list = ui::AddReportList(*this, m_model);
    m_list = list;
    for (int column = 0; column < ui::network::kNetworkColumnCount; ++column)
        m_list->setColumnWidth(column, ui::network::NetworkColumnOf(column).width);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);

    QHeaderView* header = m_list->horizontalHeader();
    // Every connection from the divider double-click to the list's own slots is removed first, so
    // only OnHeaderDividerDblClick reacts to it.
    QObject::disconnect(header, &QHeaderView::sectionHandleDoubleClicked, m_list, nullptr);
    QObject::connect(header, &QHeaderView::sectionHandleDoubleClicked, this,
                     [this](int column) { OnHeaderDividerDblClick(column); });
    QObject::connect(header, &QHeaderView::sectionClicked, this, [this](int column) { OnHeaderItemClick(column); });
    QObject::connect(m_list, &QTableView::clicked, this, [this](const QModelIndex& index) { OnClick(index.row()); });
    // Arrow keys and right-clicks read the selected row again instead of a position, and a row
    // with no selection arrives as -1.
    list->onArrowKey = [this] { OnClick(SelectedRow()); };
    list->onRightClick = [this] { OnClick(SelectedRow()); };
    // Gaining or losing focus highlights the shown device's row again.
    list->onFocusIn = [this] { OnActivateView(); };
    list->onFocusOut = [this] { OnActivateView(); };
    list->keepsHighlight = true;
}

CNetworkView::~CNetworkView() = default;

void CNetworkView::OnInitialUpdate()
{
    CNMEAConnDoc& doc = GetDocument();
    // The model is cleared before subscribing, so the events below only ever build on an empty
    // list.
    m_model->Clear();
    Listen(doc.Events().NodeAdded, [this](unsigned char address) {
        m_model->OnNodeAdded(address);
        return 0;
    });
    Listen(doc.Events().NodeRemoved, [this](unsigned char address) {
        m_model->OnNodeRemoved(address);
        return 0;
    });
    Listen(doc.Events().AddressClaimed, [this](unsigned char address, sCANName& name) {
        m_model->OnAddressClaimed(address, name);
        return 0;
    });
    Listen(doc.Events().ProductInformationReceived, [this](unsigned char address, sProductInformation& info) {
        m_model->OnProductInformation(address, info);
        return 0;
    });
    Listen(doc.Events().DeviceInstanceChanged, [this](unsigned char address) {
        m_model->OnDeviceInstanceChanged(address);
        return 0;
    });
    Listen(doc.Events().PortClosed, [this] {
        m_model->OnPortClosed();
        return 0;
    });
    // Each change of the selection's device moves the highlight; this is the path by which clicks
    // here and in other views reach the list.
    Listen(doc.Selection().DeviceChanged, [this] {
        FollowShownDevice();
        return 0;
    });
}

void CNetworkView::FollowShownDevice()
{
    const CConnSelection::Device& device = GetDocument().Selection().Shown();
    // -1 is passed when no device is shown; otherwise the model's row for the address is passed as
    // it is.
    ui::HighlightRow(*m_list, device.shown ? m_model->RowOf(device.address) : -1);
}

void CNetworkView::Refresh()
{
    CNMEAConnDoc& doc = GetDocument();
    // The list is emptied before the document forgets its devices, and the queue is cancelled
    // before the two new requests are submitted.
    m_model->Clear();
    doc.ForgetDevices();
    doc.CancelQueue();
    doc.Submit(std::make_unique<CN2KDataRequest>(N2KDataRequest_e::UpdateCANName), true);
    auto claims = std::make_unique<CN2KDataRequest>(N2KDataRequest_e::RequestAddressClaim);
    // The address-claim request goes to every device, not only the gateway.
    claims->m_destination = kN2KAllDevices;
    doc.Submit(std::move(claims), true);
    doc.Selection().ShowDevice(doc.GatewayAddress());
}

int CNetworkView::SelectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // Only the first selected row counts; -1 when nothing is selected.
    return rows.isEmpty() ? -1 : rows.front().row();
}

void CNetworkView::OnClick(int row)
{
    // A negative address means the row has no device, and then the click does nothing.
    const int address = m_model->AddressAt(row);
    if (address < 0)
        return;
    CConnSelection& selection = GetDocument().Selection();
    // The address is zero or more here, so the cast keeps it within one byte.
    selection.ShowDevice(static_cast<uint8_t>(address));
    // The device is shown before it is opened, so opening acts on the device just clicked.
    selection.OpenDevice();
}

void CNetworkView::OnHeaderItemClick(int column) { m_model->OnHeaderItemClick(column); }

// Fits the column to its texts, replacing the list's own double-click handling, which the
// constructor removed.
void CNetworkView::OnHeaderDividerDblClick(int column) { ui::FitColumnToTexts(*m_list, column); }

void CNetworkView::OnActivateView()
{
    const CConnSelection::Device& device = GetDocument().Selection().Shown();
    // With no shown device the current highlight is left as it is, unlike FollowShownDevice, which
    // clears it.
    if (!device.shown)
        return;
    const int row = m_model->RowOf(device.address);
    // A shown device without a row also leaves the highlight alone.
    if (row >= 0)
        ui::HighlightRow(*m_list, row);
}

void CNetworkView::showEvent(QShowEvent* event)
{
    // The base class handles the event first; the shown device's row is then highlighted each time
    // the tab appears.
    CConnView::showEvent(event);
    OnActivateView();
}

CConnView* ui::MakeNetworkView(CNMEAConnDoc& document, QWidget* parent)
{
    // The view is created with the given parent, which under Qt's parent ownership deletes it
    // along with itself.
    return new CNetworkView(document, parent);
}
