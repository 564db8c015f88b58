// CNMEAConnDoc: one connection. It owns the connection's link objects (the message-only window,
// device, bus model, wrapper, both message stores and the controller, built in that order and
// destroyed in reverse) and names them as the views read them: m_device, m_bus, m_wrapper,
// m_n2kStock, m_n183Stock, m_controller. It opens and closes the port, changes its baud rate and
// applies the connection policy: what the gateway is asked when the port opens, when it reports
// its operating mode and when a device claims an address.
//
// Views subscribe to the link objects' events themselves (CConnView::Listen) and reach the shared
// services through the document (doc_services.h). The document knows no view: it tells by events. Settings go through
// ui/common/settings_keys.h.
// User-interface thread only.
#pragma once

#include "link/connection/connection.h"
#include "link/comms/dll_load.h"
#include "platform/ui_thread.h"
#include "ui/document/command_log.h"
#include "ui/document/conn_selection.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Command;

namespace ui {
class DocServices;
class Prompts;
}

// The most re-sends of the desired operating mode per port opening to a gateway that reports
// another mode.
inline constexpr int kMaxOperatingModeResends = 3;

class CNMEAConnDoc final : private platform::PostedMessageHandler {
public:
    // The new document, or null when any callback registration fails (the library missing, say).
    static std::unique_ptr<CNMEAConnDoc> Create(ui::DocServices& services, const CDllLoadZComms* dll);
    ~CNMEAConnDoc();
    CNMEAConnDoc(const CNMEAConnDoc&) = delete;
    CNMEAConnDoc& operator=(const CNMEAConnDoc&) = delete;

private:
    // Before the connection: a command the connection drops at its end may still write its row.
    CCommandLog m_commandLog;
    CConnSelection m_selection;
    std::unique_ptr<CConnection> m_connection;

public:
    CMsgOnlyWnd& m_msgWnd;
    CDevice& m_device;
    CBus& m_bus;
    CZCommsWrapper& m_wrapper;
    N2KStock& m_n2kStock;
    N183Stock& m_n183Stock;
    CController& m_controller;

    ui::DocServices& Services() const { return m_services; }
    ui::Prompts& Prompts() const;

    // "NMEA Connection", "%s: %s" of the open port's name and description, "NOT SELECTED",
    // "USB device has been unplugged", or a file's name.
    const QString& GetTitle() const { return m_title; }
    void SetTitle(const QString& title);
    TEvent0<int> TitleChanged;

    // What the views show in step.
    CConnSelection& Selection() { return m_selection; }

    // The connection's command log; its lines and the logged commands' runs go there.
    CCommandLog& CommandLog() { return m_commandLog; }

    // Lines the document has for the command log (a gateway that keeps refusing the desired mode).
    TEvent1<int, const QString&> NoteAdded;

    // Port 0 closes the port. Fires PortEvents::Closed before anything else changes, and
    // PortEvents::Opened after the title is set.
    void OpenPort(int port);
    void SetBaudRate(int baud);
    // Runs the work from the event loop once the current event has returned (for a handler whose
    // own view a port close would remove); dropped with the document.
    void RunLater(std::function<void()> work);
    // The gateway moved to another rate: BaudRateFollowed, then the port reopens at that rate and
    // the command (logged) joins the queue behind the reopened port's requests. A port that does
    // not reopen runs no command: it ends as cancelled.
    void FollowBaudRate(int baud, std::unique_ptr<Command> then = nullptr);
    TEvent1<int, int> BaudRateFollowed;
    // An error posted from the library's thread: only the port codes -1176, -1175 and -1188 are
    // said, as for a refused open.
    void OnError(CError error);
    // A refused open (or reopen) is said in a message box with its cause, between PortMissing
    // (-1176, the port not present) and PortRefused; the port stays stored, closed.
    TEvent0<int> PortMissing;
    TEvent0<int> PortRefused;
    // The last open or reopen of the stored port was refused, as not present for IsPortMissing;
    // cleared by the next choice of port or rate.
    bool IsPortRefused() const { return m_openRefusal != 0; }
    bool IsPortMissing() const;
    // Submits the command to the controller; a logged one first gets the command log's observer,
    // while a view shows the log.
    void Submit(std::unique_ptr<Command> command, bool logged);
    // Closes the port; the frame then destroys the views and the document. Command-log rows not
    // yet written are saved first (see OnPortClosed).
    void OnCloseDocument();
    void DeleteContents();

    // Commands and their update state.
    // Starts or stops the connection-data log; a log that cannot start is said with its reason.
    // A log that stops because its file can no longer be written is said once, with the file and
    // the reason, and logging is then off.
    void OnFileLogConnectionData();
    // Asks for a file and writes it empty; a non-empty file the document did not write stays as it is.
    void OnFileSave();
    bool IsLogging() const { return m_wrapper.IsLogging(); }
    void OnTransferNormal();
    void OnTransferReceiveAll();
    // Enabled only for a gateway of family 2; checked by the gateway's reported mode.
    bool IsTransferEnabled() const;
    bool IsTransferChecked(OperatingMode_e mode) const;

    // The status panes' texts while this connection is active.
    QString PanePortText();
    QString PaneBaudRateText();
    QString PanePortStateText();
    QString PaneTransferModeText() const;
    QString PaneLoggingText();

    // The connection policy.
    int OnPortOpened();
    // Cancels the queue; while a view shows the command log, its rows then go to a file in the
    // log directory (with connection-data logging on, or rows an earlier failed write left) and
    // the log empties. When that file cannot be written the rows stay, the user is told, and
    // logging is turned off. While the connection closes the rows cannot stay: they go to the
    // documents folder instead, or, when that refuses them too, to a folder the user chooses;
    // the message names where they went, or says that they are lost when no folder is chosen.
    int OnPortClosed();
    int OnOperatingMode(OperatingMode_e mode);
    int OnAddressClaimed(unsigned char address, sCANName& name);

private:
    CNMEAConnDoc(ui::DocServices& services, std::unique_ptr<CConnection> connection);
    bool OnNewDocument();
    void AddLogObserver(Command& command);
    void OnOpenFailed(int code);
    void AddNote(const QString& note);
    void SaveCommandLog();
    // The connection closes and the rows' file could not be written where asked.
    void SaveCommandLogElsewhere(LogFileFailure failure);
    void OnConnectionLogFailed();
    // Why the library refused to start the log with this result.
    QString LogRefusal(int result);

    void OnPostedMessage(platform::PostedMessage& message) override;

    ui::DocServices& m_services;
    QString m_title = QStringLiteral("NMEA Connection");
    QString m_savedPath;  // the file Save last wrote
    bool m_closing = false;
    bool m_commandLogUnsaved = false;  // rows a failed write left in the command log
    int m_modeResends = 0;
    bool m_modeGivenUp = false;
    int m_openRefusal = 0;  // the code of the last refused open, 0 for none
    platform::UiThread& m_thread;
    platform::ReceiverId m_receiver = 0;

    boost::function<int()> m_onPortOpened;
    boost::function<int()> m_onPortClosed;
    boost::function<int(OperatingMode_e)> m_onOperatingMode;
    boost::function<int(unsigned char, sCANName&)> m_onAddressClaimed;
    boost::function<int(CError)> m_onErrorPosted;
};
