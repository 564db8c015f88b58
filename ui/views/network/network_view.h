// CNetworkView: the "Network View" tab, the devices of the NMEA 2000 network the bus model knows,
// a row per source address (CNetworkListModel). A click on a row, a right-click or Up/Down makes the
// device the connection's shown device (conn_selection.h), which the node property view shows, and
// opens it, which brings that view's tab to the front: the highlight and Properties always name the
// same device, a Ctrl+click on the highlighted row included. The highlight follows the shown device
// wherever it moves, and goes when no device is shown; on activation the shown device's row is
// selected. The keyboard's row goes with the highlight, so Up and Down go on from the shown device.
// View > Refresh has the bus model forget every device, which every view following its removals sees
// as each device leaving, and asks the network again.
#pragma once

#include "ui/views/conn_view.h"
#include "ui/views/network/network_list_model.h"

class QTableView;

class CNetworkView final : public CConnView {
public:
    explicit CNetworkView(CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CNetworkView() override;

    void OnInitialUpdate() override;
    // Empties the list, has the bus model forget every device (a removal fired for each, which
    // the list, empty already, ignores), cancels the command queue, queues the gateway's NAME and
    // an address-claim request to every device (both logged), and makes the gateway the shown
    // device.
    void Refresh() override;

    void OnClick(int row);
    void OnHeaderItemClick(int column);
    void OnHeaderDividerDblClick(int column);
    void OnActivateView();
    int SelectedRow() const;

    CNetworkListModel& Model() const { return *m_model; }
    QTableView& List() const { return *m_list; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The shown device's row is highlighted; no row while none is shown or it has no row.
    void FollowShownDevice();

    CNetworkListModel* m_model;
    QTableView* m_list;
};
