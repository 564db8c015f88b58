// CNodePropView: the "Properties" tab, everything the bus model knows of one NMEA 2000 device
// (node): the connection's shown device (conn_selection.h), refreshed every second while a node is
// shown. The labels' column is wide enough for every label to show whole, and the list scrolls
// sideways when it is wider than the view. A click on one of the four peach values opens an editor
// over it, and so do F2, Enter and Space on its row while the list has the keyboard; Enter there
// queues the change for the node shown.
// An emptied instance field holds no value, and the value the editor opened with (left as it was,
// or brought back after a refused character) is none of the user's: Enter there closes the editor
// and sends nothing. An instance above its limit is refused on Enter with a message naming the
// range ("Enter an integer between 0 and 252."); nothing is sent and the editor stays open with
// the entry selected.
//
// A node the bus model holds no record for shows no values at all and takes no edit, so an edit
// always goes to the device whose values are on screen. The view holds at most one editor; choosing
// another node closes it.
#pragma once

#include "link/events/timer.h"
#include "ui/views/conn_view.h"
#include "ui/views/properties/edit_ctrl.h"
#include "ui/views/properties/node_prop_model.h"

#include <QPointer>

#include <cstdint>

class QTableView;

class CNodePropView final : public CConnView {
public:
    static constexpr uint32_t kRefreshPeriodMs = 1000;
    // The address shown once the port has closed.
    static constexpr uint8_t kNoNodeAddress = 254;

    explicit CNodePropView(CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CNodePropView() override;

    void OnInitialUpdate() override;
    void OnDetach() override;

    // Makes the node at the address the connection's shown device (conn_selection.h), which this
    // view follows: it shows that node and keeps refreshing it every second.
    void ShowNode(uint8_t address);
    bool NodeShown() const { return m_nodeShown; }
    uint8_t NodeAddress() const { return m_nodeAddress; }
    // Whether the shown node had a record at the last refresh, and so values on screen.
    bool ValuesShown() const { return m_valuesShown; }

    // The port closed: no node, address 254, no refresh, every value empty.
    int ClearValues();
    int OnRefreshTimer();

    // A click on the cell: column 1 of an editable row opens its editor while values are shown.
    void OnClick(const QModelIndex& index);
    void OnHeaderDividerDblClick(int column);
    // The open editor, or null.
    CEditCtrl* Editor() const;
    void CloseEditor();

    // What Enter in an editor calls, with the editor's text.
    void SetSystemInstance(const QString& text);
    void SetDeviceInstance(const QString& text);
    void SetInstallationDetails1(const QString& text);
    void SetInstallationDetails2(const QString& text);

    CNodePropModel& Model() const { return *m_model; }
    QTableView& List() const { return *m_list; }
    const Timer& RefreshTimer() const { return m_refreshTimer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OpenEditor(const QModelIndex& index);
    // F2, Enter or Space on the list's current row: its value's editor opens as at a click.
    bool OnEditKey();
    void FollowSelection();
    void LeaveSelection();
    void Display(uint8_t address);
    void OnEditorEnter(CEditCtrl& editor);
    void SubmitEdit(int row, const QString& text);

    bool m_nodeShown = false;
    uint8_t m_nodeAddress = 0;
    bool m_valuesShown = false;
    // Counted among the selection's views that show devices.
    bool m_inSelection = false;
    QPointer<CEditCtrl> m_editor;
    CNodePropModel* m_model;
    QTableView* m_list;
    Timer m_refreshTimer;
    // Declared after the timer: ends before the timer goes.
    ScopedConnections m_timerSubscription;
};
