// The "Hardware Config" tab of a connection: the gateway's transmit and receive PGN enable lists,
// which the user ticks within the pools the gateway reports, with their "Enabled" counts, download
// and defaults buttons, and Apply, which sends the pending changes; the "Port Config" boxes; and
// the gateway being configured. Every request goes through the connection's controller with this
// view's observer (which disables the control a running request belongs to) and the command log's.
//
// On every operating-mode report of a gateway of family 1 or 2 the view asks again for the lists'
// parameters, both lists, the port P-code and both baud rates. A list that arrives replaces the
// working copy with its pending changes. The "Enabled" texts show the counters the view holds
// whenever they change: a list or the parameters arriving, a tick, the receive buttons zeroing.
//
// The page the controls sit on scrolls but is no stop of the tab order; each control has an object
// name, by which the focus finds it again in the view that comes back after a port's reopening.
//
// Port Config: once the gateway has accepted a new port rate, the view's traffic watchdog waits
// for the gateway to fall silent, then the connection follows it: the communications bar's baud
// box, the port reopened at the new rate, and the chosen P-code, if any, set again behind the
// requests of the reopened port. That move runs from the event loop, since closing the port
// removes this view.
#pragma once

#include "link/commands/command.h"
#include "link/events/events.h"
#include "link/model/watchdog.h"
#include "ui/views/conn_view.h"
#include "ui/views/hwconfig/hwconfig_requests.h"
#include "ui/views/hwconfig/port_settings.h"
#include "ui/views/pgnlists/pgn_pools.h"

#include <boost/function.hpp>

#include <QPointer>

#include <memory>

class CPGNListCtrl;
class CRxPGNListCtrl;
class CTxPGNListCtrl;
class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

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
    // The port baud box's and the P-code box's choices (user picks only).
    void OnPortBaudSelect();
    void OnPCodeSelect();

    // The task events of the view's own requests.
    void OnCommandStarted();
    void OnCommandEnded();
    void OnCommandError();
    // One of the view's requests was cancelled before it ran: it ends for the view as a run does.
    void OnCommandCancelled(uint32_t nameId);
    // A run ended Passed: an accepted port rate arms the watchdog.
    void OnCommandSucceeded();

    // The watchdog found the gateway silent after a port rate change.
    int OnTrafficTimeout();

    const PGNEnableLists& Lists() const { return m_lists; }
    const PortSettings& Port() const { return m_port; }
    WatchDog& TrafficWatchDog() { return *m_watchDog; }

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

protected:
    // The form's scroll area resized: the form folds its rows to fit its width (FitForm).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    // Lays the two lists side by side, each list's "Enabled" text beside its buttons and Port
    // Config beside Apply, as far as the width holds them, else one above the other, lists first;
    // the controls keep their order either way.
    void FitForm(int width);
    int OnOperatingMode(OperatingMode_e mode);
    int OnPortBaudRate(int rate);
    int OnHardwareBaudRate(int rate);
    int OnPortPCode(int value);
    void ApplyPortConfig();
    // True while a set-P-code request waits in the queue or is the controller's current one.
    bool SetPCodePending() const;
    int OnPGNList(sPGNList& list);
    int OnPGNListParams(sPGNListParams rx, sPGNListParams tx);
    void ApplyPGNCheck(CPGNListCtrl* list, int row);
    void RefreshPGNList(CPGNListCtrl& control, const sPGNList& list);
    void UpdateEnabledText(int32_t kind);
    // Every rate of the port list after " - NOT SELECTED - ", the given rate selected (0: none).
    void FillBaudCombo(QComboBox* box, int rate);
    void Submit(const RequestPlan& plan);
    // The control of the running request, or of the request named by the id.
    void EnableCommandControl(bool enable);
    void EnableCommandControl(uint32_t nameId, bool enable);
    CPGNListCtrl* ListCtrl(int32_t kind) const;

    QScrollArea* m_scroll = nullptr;
    QWidget* m_page = nullptr;
    QBoxLayout* m_listsBox = nullptr;
    QBoxLayout* m_txFooter = nullptr;
    QBoxLayout* m_rxFooter = nullptr;
    QBoxLayout* m_bottomBox = nullptr;
    PGNEnableLists m_lists;
    PortSettings m_port;
    std::unique_ptr<WatchDog> m_watchDog;
    ScopedConnections m_watchDogConnections;  // ends before the watchdog goes
};

// Follows the runs of one of the view's requests for it; a view gone by then is left alone.
class CHardwareConfigViewTaskObserverWrapper : public TaskObserver {
public:
    explicit CHardwareConfigViewTaskObserverWrapper(CHardwareConfigView* view);

    void Attach(TaskEvents* events) override;
    void Detach(TaskEvents* events) override;
    void Cancelled(const Command& command) override;

private:
    QPointer<CHardwareConfigView> m_view;
    boost::function<int()> m_onStarted;
    boost::function<int()> m_onSucceeded;
    boost::function<int()> m_onEnded;
    boost::function<int(int)> m_onError;
};
