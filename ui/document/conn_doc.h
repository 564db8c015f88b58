// CNMEAConnDoc: one connection. It owns the connection's link objects (a CConnection: the
// message-only window, device, bus model, wrapper, both message stores and the controller) and
// keeps them to itself; views and the frame reach the connection only through what is declared
// here:
// - queries: the port (open, number, rate, receive load), the gateway as it reported itself
//   (family, operating mode, address, identity, port rate), the running command and the queue;
// - actions: open or close the port, change its rate, submit a command, cancel the queue, send a
//   message outside the queue, forget the bus model's devices, empty the message stores;
// - what to show: the message stores, the bus model read-only, the selection, the command log;
// - what to follow: ConnEvents (the port, the gateway's reports, the bus model's devices, the
//   hand-over of received batches) and the document's own events (title, notes, port refusals);
// - the shared services (Services(), doc_services.h) and the prompt seam.
// It applies the connection policy: what the gateway is asked when the port opens, when it reports
// its operating mode and when a device claims an address. The document knows no view: it tells by
// events. Settings go through ui/common/settings_keys.h. Tests that play the gateway reach the
// link objects through ui_test::Link (tests/ui/support/doc_link.h) alone.
// User-interface thread only.
#pragma once

#include "link/connection/connection.h"
#include "link/comms/dll_load.h"
#include "platform/ui_thread.h"
#include "ui/document/command_log.h"
#include "ui/document/command_log_save_policy.h"
#include "ui/document/conn_selection.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Command;
class WatchDog;

namespace ui {
class DocServices;
class Prompts;
}

namespace ui_test {
// The tests' one way to the link objects (tests/ui/support/doc_link.h).
struct DocLink;
}

// The connection's events a view or the frame may follow (CConnView::Listen): the link objects'
// own events, handed out without the objects.
struct ConnEvents {
    // The port opened, or closed; a change of rate fires both.
    TEvent0<int>& PortOpened;
    TEvent0<int>& PortClosed;
    // The gateway's reports.
    TEvent1<int, OperatingMode_e>& OperatingModeReceived;
    TEvent1<int, int>& BusLoadReceived;       // the load byte
    TEvent1<int, int>& PortBaudReceived;      // bit/s
    TEvent1<int, int>& HardwareBaudReceived;  // bit/s
    TEvent1<int, int>& PortPCodeReceived;     // the P-code in force
    TEvent2<int, sPGNListParams, sPGNListParams>& PGNListsParamsReceived;  // receive, transmit
    TEvent1<int, sPGNList&>& RxPGNListReceived;
    TEvent1<int, sPGNList&>& TxPGNListReceived;
    // The bus model's devices.
    TEvent1<int, unsigned char>& NodeAdded;
    TEvent1<int, unsigned char>& NodeRemoved;  // replaced, moved to another address, or forgotten
    TEvent2<int, unsigned char, sCANName&>& AddressClaimed;
    TEvent2<int, unsigned char, sProductInformation&>& ProductInformationReceived;
    TEvent1<int, unsigned char>& DeviceInstanceChanged;
    // A batch of received messages has been handed over: every store update of it has fired
    // (HandlingBatch holds during them).
    TEvent0<int>& BatchHandled;
};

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

    ui::DocServices& Services() const { return m_services; }
    ui::Prompts& Prompts() const;

    // What to follow.
    ConnEvents& Events() { return m_events; }

    // The port: open, its number (0 for none), its rate, and this computer's receive load in
    // thousandths of a percent (0 while the port is closed or the library cannot tell).
    bool IsPortOpen() const;
    int Port() const;
    int Baud() const;
    int RxLoad() const;
    // Stores the port and rate without opening or closing anything: a restored connection that
    // had no port.
    void StorePort(int port, int baud);

    // The gateway as it reported itself: its family (GetGatewayFamily of its model ID, 0 while
    // none is known), operating mode, NMEA 2000 address (254 while none is known), device ID and
    // the rate of its PC port (0 while none was reported).
    int32_t GatewayFamily() const;
    OperatingMode_e OperatingMode() const;
    uint8_t GatewayAddress() const;
    int32_t GatewayDeviceId() const;
    int32_t GatewayPortBaud() const;
    // Sends the message through the gateway at once, outside the command queue: 0, or the
    // library's negative code.
    int SendN2KMessage(N2KMsg_s& message);
    // A watchdog over this connection's traffic, not yet started.
    std::unique_ptr<WatchDog> MakeTrafficWatchDog();

    // The commands: the one running (null for none), its task's name, and those queued behind it.
    const Command* RunningCommand() const;
    std::string RunningTaskName() const;
    const std::deque<std::unique_ptr<Command>>& QueuedCommands() const;
    // Cancels the running command and every queued one.
    void CancelQueue();

    // The message stores the views show; a view follows their Updated and Cleared events here and
    // empties them only through ClearMessages.
    N2KStock& N2KMessages();
    N183Stock& N183Messages();
    const N2KStock& N2KMessages() const;
    const N183Stock& N183Messages() const;
    // Empties the NMEA 0183 store, then the NMEA 2000 store; each fires Cleared.
    void ClearMessages();
    // While the store updates of a received batch fire (BatchHandled follows them).
    bool HandlingBatch() const;

    // The bus model's devices, to show.
    const CBus& Bus() const;
    // Has the bus model forget every device; NodeRemoved fires for each.
    void ForgetDevices();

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
    // Fired before the port opens (by any path) and before a logged command is given the command
    // log's observer: a window that builds views at their first need builds them here, so that
    // they follow the port from its opening and a logged command finds the log as its view shows it.
    TEvent0<int> ViewsWanted;

    // Port 0 closes the port. Fires PortClosed before anything else changes, and PortOpened after
    // the title is set. Whatever closes the port drops, at the close, what the closed port
    // received and the event loop has not handled yet: nothing of it follows PortClosed. A log
    // that the close could not write is said once the call is done (PortClosed fired, the
    // commands cancelled, the port reopened when it reopens), before it returns.
    void OpenPort(int port);
    void SetBaudRate(int baud);
    // The port's device went away (an adapter unplugged): the port closes, as for port 0, but the
    // connection keeps the number it was asked to open, so a save keeps it and the port can be
    // chosen again once the device is back. A log that the close could not write is held: the
    // caller says it (SayHeldWords) once every connection the change touches has followed it.
    void OnPortRemoved();
    // Says what a close held back (a log it could not write, where the command log's rows went),
    // once.
    void SayHeldWords();
    // While one lives, words are held (a log failure the library posts as well); the last to go
    // says them when sayAfter, else they wait for SayHeldWords: a caller that shows the port's state
    // holds them over its call, so that they are said once the window shows what the call made.
    class HeldWords {
    public:
        HeldWords(CNMEAConnDoc& document, bool sayAfter);
        ~HeldWords();
        HeldWords(const HeldWords&) = delete;
        HeldWords& operator=(const HeldWords&) = delete;

    private:
        CNMEAConnDoc& m_document;
        bool m_sayAfter;
    };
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
    // The connection keeps a port that is not present: closed, and either not among the ports on
    // offer or refused as not present at its last open.
    bool IsPortAbsent() const;
    // A port arrived with the number the connection keeps: a refusal as not present no longer holds.
    void OnPortArrived();
    // Submits the command to the controller; a logged one first gets the command log's observer,
    // while a view shows the log.
    void Submit(std::unique_ptr<Command> command, bool logged);
    // Closes the port and stops the connection-data log; the frame then destroys the views and
    // the document. A log that the close or the stop could not write is said here, once both are
    // done and before the document goes, with anything a close held back. Command-log rows not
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
    bool IsLogging() const;
    void OnTransferNormal();
    void OnTransferReceiveAll();
    // Enabled only for a gateway of family 2; checked by the gateway's reported mode.
    bool IsTransferEnabled() const;
    bool IsTransferChecked(OperatingMode_e mode) const;

    // The status panes' texts while this connection is active; a port that is not present is
    // named as such ("COM 7 (not present)").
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
    // When logging went off because the connection-data log could not be written, the rows go
    // the same way (documents folder, else a chosen folder) at any port close, and the message
    // says why and where; without a folder they stay until the next close, or are lost with the
    // connection. A failure of that log met at this very close is said by that message alone.
    // Words that only tell are held, as a log failure is, while a call holds words: they are said
    // once the window shows what the call made.
    int OnPortClosed();
    int OnOperatingMode(OperatingMode_e mode);
    int OnAddressClaimed(unsigned char address, sCANName& name);

private:
    friend struct ui_test::DocLink;

    CNMEAConnDoc(ui::DocServices& services, std::unique_ptr<CConnection> connection);
    bool OnNewDocument();
    // Clears the last refusal, closes the port when it is open (PortEvents::Closed fires) and
    // empties both message stores; the port number stays.
    void ClosePortAndEmptyStores();
    // Closes the open port, holds a failure of the connection-data log that the close met, then
    // fires PortEvents::Closed.
    void ClosePort();
    // Holds, to be said once the call that closes or stops is done, a failure of the
    // connection-data log the library told of and no one has taken yet.
    void HoldLogFailure();
    // Words that only tell (an OK box): held while a call holds words, else said now, after
    // anything held before them.
    void Tell(const QString& words);
    void AddLogObserver(Command& command);
    void OnOpenFailed(int code);
    void AddNote(const QString& note);
    // The port closed: the rows go where the save policy (m_logSaving) says.
    void SaveCommandLog();
    // The policy's errand (a log that ended, or a log folder that refused the rows at the
    // connection's close): the rows go to the documents folder, else to a folder the user
    // chooses; the message says where, or what becomes of them without a folder. True when they
    // were written.
    bool SaveCommandLogElsewhere();
    // The library told of a failure of the connection-data log: said now, unless a call that
    // closes holds its words.
    void OnConnectionLogFailed();
    // Words held to be said. Those of the log failure that turned logging off are marked: the
    // message about the command log's rows kept for that log may say them in their place.
    struct HeldWord {
        QString words;
        bool loggingEnded = false;
    };
    // Logging ends with the failure the library reports; the message that tells of it, marked
    // when it turned logging off.
    HeldWord NoteLogFailure();
    // Why the library refused to start the log with this result.
    QString LogRefusal(int result);

    void OnPostedMessage(platform::PostedMessage& message) override;

    // Before the connection: a command the connection drops at its end may still write its row.
    CCommandLog m_commandLog;
    CConnSelection m_selection;
    std::unique_ptr<CConnection> m_connection;
    // The connection's link objects, under the names they have there.
    CMsgOnlyWnd& m_msgWnd;
    CDevice& m_device;
    CBus& m_bus;
    CZCommsWrapper& m_wrapper;
    N2KStock& m_n2kStock;
    N183Stock& m_n183Stock;
    CController& m_controller;
    ConnEvents m_events;

    ui::DocServices& m_services;
    QString m_title = QStringLiteral("NMEA Connection");
    QString m_savedPath;  // the file Save last wrote
    // When and where the command log's rows are written at a port close.
    CCommandLogSavePolicy m_logSaving;
    // What a close could not say inside it, and how many calls hold it.
    std::vector<HeldWord> m_heldWords;
    int m_holding = 0;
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
