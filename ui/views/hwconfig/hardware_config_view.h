// The "Hardware Config" tab of a connection: the gateway's transmit and receive PGN enable lists,
// which the user ticks within the pools the gateway reports, with their "Enabled" counts, download
// and defaults buttons, and Apply, which sends the pending changes; the "Port Config" boxes; and
// the gateway being configured. Every request goes through the connection's controller with this
// view's observer (which disables the control a running request belongs to) and the command log's.
//
// On every operating-mode report of a gateway of family 1 or 2 the view asks again for the lists'
// parameters, both lists, the port P-code and both baud rates. A list that arrives replaces the
// working copy with its pending changes.
#pragma once

#include "link/commands/command.h"
#include "ui/views/conn_view.h"
#include "ui/views/hwconfig/hwconfig_requests.h"
#include "ui/views/pgnlists/pgn_pools.h"

#include <boost/function.hpp>

#include <QPointer>

class CPGNListCtrl;
class CRxPGNListCtrl;
class CTxPGNListCtrl;
class QComboBox;
class QLabel;
class QPushButton;

class CHardwareConfigView : public CConnView {
    Q_OBJECT
public:
    explicit CHardwareConfigView(CNMEAConnDoc& document, QWidget* parent = nullptr);
    ~CHardwareConfigView() override;

    // Subscribes to the device and fills both lists.
    void OnInitialUpdate() override;
    // Asks the gateway again for everything the view shows, and shows nothing until it answers.
    void Refresh() override;

    // The buttons.
    void OnTxUpdateFromHardware();
    void OnTxApplyDefaults();
    void OnRxUpdateFromHardware();
    void OnRxApplyDefaults();
    void OnApply();

    // The task events of the view's own requests.
    void OnCommandStarted();
    void OnCommandEnded();
    void OnCommandError();

    const PGNEnableLists& Lists() const { return m_lists; }

    CTxPGNListCtrl* m_txListCtrl = nullptr;  // 1069
    CRxPGNListCtrl* m_rxListCtrl = nullptr;  // 1044
    QLabel* m_txEnabledText = nullptr;       // 1070
    QLabel* m_rxEnabledText = nullptr;       // 1065
    QPushButton* m_txUpdateButton = nullptr;    // 1071
    QPushButton* m_txDefaultsButton = nullptr;  // 1072
    QPushButton* m_rxUpdateButton = nullptr;    // 1043
    QPushButton* m_rxDefaultsButton = nullptr;  // 1045
    QPushButton* m_applyButton = nullptr;       // 1059
    QComboBox* m_portBaudBox = nullptr;         // 1066
    QComboBox* m_hardwareBaudBox = nullptr;     // 1067
    QComboBox* m_pCodeBox = nullptr;            // 1068
    QComboBox* m_deviceBox = nullptr;           // 1073

private:
    void BuildForm();
    int OnOperatingMode(OperatingMode_e mode);
    int OnPGNList(sPGNList& list);
    int OnPGNListParams(sPGNListParams rx, sPGNListParams tx);
    void ApplyPGNCheck(CPGNListCtrl* list, int row);
    void RefreshPGNList(CPGNListCtrl& control, const sPGNList& list);
    void UpdateEnabledText(int32_t kind);
    // Every rate of the port list after " - NOT SELECTED - ", the given rate selected (0: none).
    void FillBaudCombo(QComboBox* box, int rate);
    void Submit(const RequestPlan& plan);
    void EnableCommandControl(bool enable);
    CPGNListCtrl* ListCtrl(int32_t kind) const;

    PGNEnableLists m_lists;
};

// Follows the runs of one of the view's requests for it; a view gone by then is left alone.
class CHardwareConfigViewTaskObserverWrapper : public TaskObserver {
public:
    explicit CHardwareConfigViewTaskObserverWrapper(CHardwareConfigView* view);

    void Attach(TaskEvents* events) override;
    void Detach(TaskEvents* events) override;

private:
    QPointer<CHardwareConfigView> m_view;
    boost::function<int()> m_onStarted;
    boost::function<int()> m_onEnded;
    boost::function<int(int)> m_onError;
};
