/*
 * Runs one connection's document: opening and closing the port, the title, commands sent to the
 * gateway, connection-data logging, and saving the command log when the port closes. It wraps a
 * CConnection whose parts it references. The constructor connects its handlers for port,
 * operating-mode, address and error events, and the destructor disconnects them. Words for the
 * user pass through m_heldWords: while any HeldWords guard lives they wait, and the outermost
 * guard made with sayAfter says them when it ends. RunLater posts work to the UI thread, and
 * OnPostedMessage runs it.
 */
#include "ui/document/conn_doc.h"

#include "link/commands/gateway_requests.h"
#include "link/app/error_texts.h"
#include "link/commands/n2k_requests.h"
#include "link/model/watchdog.h"
#include "platform/documents_folder.h"
#include "ui/common/caption.h"
#include "ui/common/prompts.h"
#include "ui/common/text.h"
#include "ui/document/doc_services.h"
#include "ui/document/log_name.h"
#include "ui/common/port_entries.h"
#include "zcomms_errors.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>


namespace {

// The pause, in milliseconds, submitted ahead of requests after a port opens or after another
// device claims an address.
constexpr int32_t kCoffeeBreakMs = 100;

uint32_t DeferredWorkMessage()
{
    // The message is registered on first use, and that same id is returned afterwards.
    static const uint32_t id = platform::RegisterMessage("Keelsight.ConnectionDeferredWork");
    return id;
}

// What the user is told when the port cannot be opened: the cause, in the library's words when
// the program has none of its own.
QString OpenFailureText(int code, int port, int baud)
{
    switch (code) {
    case ERR_COMMS_PORT_CANNOT_OPEN:
        return QStringLiteral("COM port %1 already open. Please select a different port.").arg(port);
    case ERR_COMMS_PORT_NOT_EXIST:
        return QStringLiteral("COM port %1 is not present: it is unplugged, or its device is gone. Plug it in and "
                              "choose it again, or select a different port.")
            .arg(port);
    case ERR_COMMS_PORT_ACCESS_DENIED:
        return QStringLiteral("You do not have the right to open COM port %1. Ask for access to its device (on "
                              "Linux, membership of the group that owns it, often \"dialout\"), or select a "
                              "different port.")
            .arg(port);
    default:
        return QStringLiteral("COM port %1 cannot be opened at %2 bit/s: %3")
            .arg(port)
            .arg(baud)
            .arg(ui::FromCp1252(FormatErrorCode(code)));
    }
}

}  // namespace

std::unique_ptr<CNMEAConnDoc> CNMEAConnDoc::Create(ui::DocServices& services, const CDllLoadZComms* dll)
{
    // With no UI thread no document is made, and a connection whose callbacks fail to register
    // also yields null.
    if (platform::CurrentUiThread() == nullptr)
        return nullptr;
    auto connection = std::make_unique<CConnection>(*platform::CurrentUiThread(), dll);
    std::unique_ptr<CNMEAConnDoc> document(new CNMEAConnDoc(services, std::move(connection)));
    if (!document->OnNewDocument())
        return nullptr;
    return document;
}

CNMEAConnDoc::CNMEAConnDoc(ui::DocServices& services, std::unique_ptr<CConnection> connection)
    : m_connection(std::move(connection)),
      m_msgWnd(m_connection->m_msgWnd),
      m_device(m_connection->m_device),
      m_bus(m_connection->m_bus),
      m_wrapper(m_connection->m_wrapper),
      m_n2kStock(m_connection->m_n2kStock),
      m_n183Stock(m_connection->m_n183Stock),
      m_controller(m_connection->m_controller),
      m_events{.PortOpened = m_device.m_portEvents.Opened,
               .PortClosed = m_device.m_portEvents.Closed,
               .OperatingModeReceived = m_device.OperatingModeReceived,
               .BusLoadReceived = m_device.BusLoadReceived,
               .PortBaudReceived = m_device.PortBaudReceived,
               .HardwareBaudReceived = m_device.HardwareBaudReceived,
               .PortPCodeReceived = m_device.PortPCodeReceived,
               .PGNListsParamsReceived = m_device.PGNListsParamsReceived,
               .RxPGNListReceived = m_device.RxPGNListReceived,
               .TxPGNListReceived = m_device.TxPGNListReceived,
               .NodeAdded = m_bus.NodeAdded,
               .NodeRemoved = m_bus.NodeRemoved,
               .AddressClaimed = m_bus.AddressClaimed,
               .ProductInformationReceived = m_bus.ProductInformationReceived,
               .DeviceInstanceChanged = m_bus.DeviceInstanceChanged,
               .BatchHandled = m_msgWnd.BatchHandled},
      m_services(services),
      m_thread(*platform::CurrentUiThread())
{
    m_commandLog.SetTask(&m_controller.m_task);
    // Log-file errors take their own path, so logging is reported as ended and the command-log
    // rows become owed a file; other errors only matter when they refuse a port.
    m_onErrorPosted = [this](CError error) {
        if (error.code == ERR_COMMS_LOG_FILE_ERROR)
            OnConnectionLogFailed();
        else
            OnError(std::move(error));
        return 0;
    };
    m_connection->ErrorPosted.Connect(&m_onErrorPosted);
    m_onPortOpened = [this] { return OnPortOpened(); };
    m_onPortClosed = [this] { return OnPortClosed(); };
    m_onOperatingMode = [this](OperatingMode_e mode) { return OnOperatingMode(mode); };
    m_onAddressClaimed = [this](unsigned char address, sCANName& name) { return OnAddressClaimed(address, name); };
    m_device.m_portEvents.Opened.Connect(&m_onPortOpened);
    m_device.m_portEvents.Closed.Connect(&m_onPortClosed);
    m_device.OperatingModeReceived.Connect(&m_onOperatingMode);
    m_bus.AddressClaimed.Connect(&m_onAddressClaimed);
    m_selection.Follow(m_bus);
    // The receiver lets RunLater post work back to this document. The destructor removes it first,
    // before the contents are cleared.
    m_receiver = m_thread.AddReceiver(*this);
}

CNMEAConnDoc::~CNMEAConnDoc()
{
    m_thread.RemoveReceiver(m_receiver);
    DeleteContents();
    m_selection.StopFollowing();
    m_device.m_portEvents.Opened.Disconnect(&m_onPortOpened);
    m_device.m_portEvents.Closed.Disconnect(&m_onPortClosed);
    m_device.OperatingModeReceived.Disconnect(&m_onOperatingMode);
    m_bus.AddressClaimed.Disconnect(&m_onAddressClaimed);
    m_connection->ErrorPosted.Disconnect(&m_onErrorPosted);
}

bool CNMEAConnDoc::OnNewDocument()
{
    DeleteContents();
    // True only when registering the connection's callbacks returns zero.
    return m_connection->RegisterCallbacks() == 0;
}

ui::Prompts& CNMEAConnDoc::Prompts() const
{
    return m_services.Prompts();
}

bool CNMEAConnDoc::IsPortOpen() const
{
    return m_wrapper.IsOpen();
}

int CNMEAConnDoc::Port() const
{
    return m_wrapper.GetPort();
}

int CNMEAConnDoc::Baud() const
{
    return m_wrapper.GetBaud();
}

int CNMEAConnDoc::RxLoad() const
{
    // The library leaves the load unwritten when it cannot tell.
    int load = 0;
    if (m_wrapper.IsOpen())
        m_wrapper.GetRxLoading(&load);
    return load;
}

void CNMEAConnDoc::StorePort(int port, int baud)
{
    m_wrapper.SetPort(port);
    m_wrapper.SetBaud(baud);
}

int32_t CNMEAConnDoc::GatewayFamily() const
{
    return GetGatewayFamily(m_device.m_modelId);
}

OperatingMode_e CNMEAConnDoc::OperatingMode() const
{
    return m_device.m_operatingMode;
}

uint8_t CNMEAConnDoc::GatewayAddress() const
{
    return m_device.m_address;
}

int32_t CNMEAConnDoc::GatewayDeviceId() const
{
    return m_device.m_deviceId;
}

int32_t CNMEAConnDoc::GatewayPortBaud() const
{
    return m_device.m_portBaud;
}

int CNMEAConnDoc::SendN2KMessage(N2KMsg_s& message)
{
    return m_device.SendN2KMessage(&message);
}

std::unique_ptr<WatchDog> CNMEAConnDoc::MakeTrafficWatchDog()
{
    return std::make_unique<WatchDog>(&m_device);
}

const Command* CNMEAConnDoc::RunningCommand() const
{
    return m_controller.m_task.m_command;
}

std::string CNMEAConnDoc::RunningTaskName() const
{
    return m_controller.m_task.GetName();
}

const std::deque<std::unique_ptr<Command>>& CNMEAConnDoc::QueuedCommands() const
{
    return m_controller.Queued();
}

void CNMEAConnDoc::CancelQueue()
{
    m_controller.CancelAll();
}

N2KStock& CNMEAConnDoc::N2KMessages()
{
    return m_n2kStock;
}

N183Stock& CNMEAConnDoc::N183Messages()
{
    return m_n183Stock;
}

const N2KStock& CNMEAConnDoc::N2KMessages() const
{
    return m_n2kStock;
}

const N183Stock& CNMEAConnDoc::N183Messages() const
{
    return m_n183Stock;
}

void CNMEAConnDoc::ClearMessages()
{
    m_n183Stock.Clear();
    m_n2kStock.Clear();
}

bool CNMEAConnDoc::HandlingBatch() const
{
    return m_msgWnd.HandlingBatch();
}

const CBus& CNMEAConnDoc::Bus() const
{
    return m_bus;
}

void CNMEAConnDoc::ForgetDevices()
{
    m_bus.ForgetNodes();
}

bool CNMEAConnDoc::IsLogging() const
{
    return m_wrapper.IsLogging();
}

void CNMEAConnDoc::SetTitle(const QString& title)
{
    // An unchanged title fires no TitleChanged.
    if (title == m_title)
        return;
    m_title = title;
    TitleChanged.Fire();
}

void CNMEAConnDoc::DeleteContents()
{
    m_connection->ClearContents();
}

void CNMEAConnDoc::OnCloseDocument()
{
    // Words are held through the whole close and said when it ends, so messages from closing the
    // port and stopping the log come afterwards, in order.
    const HeldWords held(*this, true);
    m_logSaving.ConnectionClosing();
    // Port 0 closes the port without opening another. If the port was open, Closed fires, and its
    // handler saves the command log.
    OpenPort(0);
    // The log's last line is written now, while a failure to write it can still be said: once the
    // document goes, no word of the library reaches the user.
    if (m_wrapper.IsLogging())
        m_wrapper.StopLogging();
    HoldLogFailure();
    // A port already closed fires nothing, and rows a failed write left, or rows of a log that
    // ended, would go with the document.
    if (m_logSaving.RowsOwed() && m_commandLog.IsShown())
        SaveCommandLog();
}

void CNMEAConnDoc::ClosePortAndEmptyStores()
{
    // A refusal from an earlier open is forgotten, so IsPortMissing stops reporting a missing
    // port.
    m_openRefusal = 0;
    if (m_wrapper.IsOpen())
        ClosePort();
    ClearMessages();
}

void CNMEAConnDoc::ClosePort()
{
    m_connection->ClosePort();
    // The close wrote the log's port line and flushed the log: a failure is taken here, where the
    // close was asked, rather than from a word posted to a window that may be going with it.
    HoldLogFailure();
    // Closed fires after the failure is held, so the command-log save it triggers can find that
    // failure in m_heldWords and fold it into its own message.
    m_device.m_portEvents.Closed.Fire();
}

void CNMEAConnDoc::HoldLogFailure()
{
    // A failure taken here becomes a held word; NoteLogFailure also tells the save policy that the
    // log ended.
    if (m_connection->TakeLogFailure())
        m_heldWords.push_back(NoteLogFailure());
}

void CNMEAConnDoc::Tell(const QString& words)
{
    m_heldWords.push_back({words});
    SayHeldWords();
}

CNMEAConnDoc::HeldWords::HeldWords(CNMEAConnDoc& document, bool sayAfter) : m_document(document), m_sayAfter(sayAfter)
{
    // Guards nest. Only the last one to end says the words, and only if it was made with sayAfter;
    // otherwise they wait for a later call.
    ++m_document.m_holding;
}

CNMEAConnDoc::HeldWords::~HeldWords()
{
    if (--m_document.m_holding == 0 && m_sayAfter)
        m_document.SayHeldWords();
}

void CNMEAConnDoc::SayHeldWords()
{
    if (m_holding > 0)
        return;
    // Taken before it is said: a message box runs the event loop, which may close the port again.
    while (!m_heldWords.empty()) {
        const QString words = std::move(m_heldWords.front().words);
        m_heldWords.erase(m_heldWords.begin());
        Prompts().Message(words, ui::ProgramCaption());
    }
}

void CNMEAConnDoc::OpenPort(int port)
{
    const HeldWords held(*this, true);
    // Closing first empties the message stores, and fires Closed when the port was open, so the
    // command log is saved before another port opens.
    ClosePortAndEmptyStores();
    m_wrapper.SetPort(port);
    // Only a real port asks for views; port 0 only closes.
    if (port != 0)
        ViewsWanted.Fire();
    const int result = m_wrapper.Open();
    if (result < 0) {
        // For port 0 the result is only the close's.
        if (port != 0)
            OnOpenFailed(result);
        return;
    }
    // A successful Open of port 0 leaves no port selected, and the title says so.
    if (port == 0) {
        SetTitle(QStringLiteral("NOT SELECTED"));
        return;
    }
    const PortList& ports = m_services.Ports();
    // A port in the services' list is titled with its entry's text; any other port shows as, for
    // example, "COM7".
    SetTitle(ports.HasPort(port) ? ui::PortText(ports.ports.at(static_cast<uint8_t>(port)))
                                 : QStringLiteral("COM%1").arg(port));
    m_device.m_portEvents.Opened.Fire();
}

void CNMEAConnDoc::OnPortRemoved()
{
    // Words are held here but not said; they stay in m_heldWords until a later call says them.
    const HeldWords held(*this, false);
    ClosePortAndEmptyStores();
    SetTitle(QStringLiteral("USB device has been unplugged"));
}

void CNMEAConnDoc::SetBaudRate(int baud)
{
    const HeldWords held(*this, true);
    m_openRefusal = 0;
    // A closed port only takes the new rate; an open one is closed and reopened at it.
    const bool wasOpen = m_wrapper.IsOpen();
    if (wasOpen)
        ClosePort();
    m_wrapper.SetBaud(baud);
    if (!wasOpen)
        return;
    ViewsWanted.Fire();
    const int result = m_wrapper.Open();
    if (result < 0) {
        OnOpenFailed(result);
        return;
    }
    m_device.m_portEvents.Opened.Fire();
}

void CNMEAConnDoc::FollowBaudRate(int baud, std::unique_ptr<Command> then)
{
    const HeldWords held(*this, true);
    // BaudRateFollowed fires before the rate changes.
    BaudRateFollowed.Fire(baud);
    SetBaudRate(baud);
    if (then == nullptr)
        return;
    // The follow-up command is submitted as logged. If the port is not open after the change,
    // everything queued, this command included, is cancelled.
    Submit(std::move(then), true);
    if (!m_wrapper.IsOpen())
        m_controller.CancelAll();
}

void CNMEAConnDoc::RunLater(std::function<void()> work)
{
    platform::PostedMessage message;
    message.id = DeferredWorkMessage();
    // The work is moved into the message's payload, and OnPostedMessage runs it when the UI thread
    // delivers the message.
    message.payload = std::make_unique<platform::PostedCopy<std::function<void()>>>(std::move(work));
    m_thread.Post(m_receiver, std::move(message));
}

void CNMEAConnDoc::OnPostedMessage(platform::PostedMessage& message)
{
    // Messages with another id, or with a payload of another type, are ignored.
    if (message.id != DeferredWorkMessage())
        return;
    if (auto* work = dynamic_cast<platform::PostedCopy<std::function<void()>>*>(message.payload.get()))
        work->value();
}

void CNMEAConnDoc::OnError(CError error)
{
    // Only the three open refusals are shown to the user; other codes end here.
    if (error.code == ERR_COMMS_PORT_NOT_EXIST || error.code == ERR_COMMS_PORT_CANNOT_OPEN ||
        error.code == ERR_COMMS_PORT_ACCESS_DENIED)
        OnOpenFailed(error.code);
}

bool CNMEAConnDoc::IsPortMissing() const
{
    return m_openRefusal == ERR_COMMS_PORT_NOT_EXIST;
}

bool CNMEAConnDoc::IsPortAbsent() const
{
    const int port = m_wrapper.GetPort();
    // A port is absent when one is chosen, it is not open, and either the last open found it
    // missing or the services' port list lacks it.
    return port != 0 && !m_wrapper.IsOpen() && (IsPortMissing() || !m_services.Ports().HasPort(port));
}

void CNMEAConnDoc::OnPortArrived()
{
    // Only a not-present refusal is forgotten when a port arrives; access or already-open refusals
    // stay.
    if (IsPortMissing())
        m_openRefusal = 0;
}

void CNMEAConnDoc::OnOpenFailed(int code)
{
    // The refusal is kept for IsPortMissing and the pane text. PortMissing fires before the
    // message, and PortRefused after it.
    m_openRefusal = code;
    if (code == ERR_COMMS_PORT_NOT_EXIST)
        PortMissing.Fire();
    Prompts().Message(OpenFailureText(code, m_wrapper.GetPort(), m_wrapper.GetBaud()), ui::ProgramCaption());
    PortRefused.Fire();
}

void CNMEAConnDoc::AddLogObserver(Command& command)
{
    // MakeObserver returns null while no view shows the log, and then the command gets no
    // observer.
    if (auto observer = m_commandLog.MakeObserver())
        command.m_observers.push_back(std::move(observer));
}

void CNMEAConnDoc::Submit(std::unique_ptr<Command> command, bool logged)
{
    // A null command is ignored.
    if (command == nullptr)
        return;
    if (logged) {
        ViewsWanted.Fire();
        AddLogObserver(*command);
    }
    SubmitCommand(std::move(command), m_controller);
}

void CNMEAConnDoc::AddNote(const QString& note)
{
    NoteAdded.Fire(note);
}

void CNMEAConnDoc::OnFileLogConnectionData()
{
    const QString base = ui::LogBaseName(m_title);
    // This is a reference, so a documents folder found here becomes the services' log directory
    // for later calls.
    std::string& directory = m_services.LogDirectory();
    if (directory.empty()) {
        std::string whyNone;
        directory = platform::DocumentsFolder(&whyNone);
        if (directory.empty()) {
            Prompts().Message(QStringLiteral("Connection data cannot be logged: there is no documents folder (%1) "
                                             "and no log folder has been chosen. Logging stays off; choose a log "
                                             "folder with Edit > Preferences > Choose Log directory... and log "
                                             "again.")
                                  .arg(QString::fromLocal8Bit(whyNone.c_str())),
                              ui::ProgramCaption());
            return;
        }
    }
    // The log path is the folder, a slash, and the title-based name encoded for the file system.
    const std::string name = directory + "/" + QFile::encodeName(base).toStdString();
    m_wrapper.SetLogFileName(name.c_str(), true);
    // With logging on, the toggle stops it; the new file name has still been set first.
    if (m_wrapper.IsLogging()) {
        m_wrapper.ToggleLogging();
        return;
    }
    const QString folder = QFile::decodeName(directory.c_str());
    // An empty reason means the folder can take files. If the toggle then fails, LogRefusal
    // supplies the library's reason.
    QString reason = ui::FolderRefusal(folder);
    if (reason.isEmpty()) {
        const int result = m_wrapper.ToggleLogging();
        if (result >= 0) {
            // A log that has just started clears the policy's record of one that ended before.
            m_logSaving.LogStarted();
            return;
        }
        reason = LogRefusal(result);
    }
    Prompts().Message(QStringLiteral("The connection-data log in %1 cannot be written: %2").arg(folder, reason),
                      ui::ProgramCaption());
}

QString CNMEAConnDoc::LogRefusal(int result)
{
    ZCommsLogState_s state{};
    // The library's own reason is used only when its state reports this same failure with a
    // non-empty reason; otherwise the code's generic text is used.
    if (m_wrapper.Log_GetState(&state) == 0 && state.failure == result && state.reason[0] != '\0')
        return QString::fromLocal8Bit(state.reason);
    return ui::FromCp1252(FormatErrorCode(result));
}

void CNMEAConnDoc::OnConnectionLogFailed()
{
    // Said at once unless a HeldWords guard is alive.
    m_heldWords.push_back(NoteLogFailure());
    SayHeldWords();
}

CNMEAConnDoc::HeldWord CNMEAConnDoc::NoteLogFailure()
{
    ZCommsLogState_s state{};
    // When the state does not name the file error, logging is stopped and the generic text is
    // used. This word marks logging's end, so it is flagged for folding into the command-log
    // message.
    if (m_wrapper.Log_GetState(&state) != 0 || state.failure != ERR_COMMS_LOG_FILE_ERROR) {
        // The library's log has ended, whatever more it can tell.
        m_wrapper.StopLogging();
        const QString why = ui::FromCp1252(FormatErrorCode(ERR_COMMS_LOG_FILE_ERROR));
        m_logSaving.LogEnded(QStringLiteral("Connection-data logging stopped: %1").arg(why), false);
        return {QStringLiteral("The connection-data log cannot be written: %1. Connection-data logging is now off.")
                    .arg(why),
                true};
    }
    const QString file = QFile::decodeName(state.path);
    const QString reason = QString::fromLocal8Bit(state.reason);
    // A log started again since (before this news arrived) runs on in a file of its own.
    const bool newerLogRuns = m_wrapper.IsLogging();
    // The command-log rows gathered while it ran are owed a file at the port's close.
    m_logSaving.LogEnded(
        QStringLiteral("Connection-data logging stopped when %1 could not be written: %2").arg(file, reason),
        newerLogRuns);
    const QString after = newerLogRuns ? QStringLiteral("That log has stopped.")
                                       : QStringLiteral("Connection-data logging is now off.");
    // The word is flagged as logging's end only when no newer log runs, matching the policy, which
    // ignores the end in that case.
    return {QStringLiteral("The connection-data log %1 cannot be written: %2. %3").arg(file, reason, after),
            !newerLogRuns};
}

void CNMEAConnDoc::OnFileSave()
{
    // A cancelled or empty choice does nothing.
    const std::optional<QString> chosen = Prompts().ChooseFileToSave(QString(), QString());
    if (!chosen || chosen->isEmpty())
        return;
    const QFileInfo info(*chosen);
    // A non-empty file is left as it is, unless it is the file this document last saved to. An
    // empty or missing file is truncated or created.
    if (info.exists() && info.size() > 0 && info.absoluteFilePath() != m_savedPath) {
        Prompts().Message(QStringLiteral("%1 is not empty; it was left as it is.").arg(info.fileName()),
                          ui::ProgramCaption());
        return;
    }
    QFile file(*chosen);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        Prompts().Message(QStringLiteral("%1 cannot be written: %2").arg(*chosen, file.errorString()),
                          ui::ProgramCaption());
        return;
    }
    // The file is only opened, truncated and closed; then the saved path and the title follow it.
    file.close();
    m_savedPath = info.absoluteFilePath();
    SetTitle(info.fileName());
}

void CNMEAConnDoc::OnTransferNormal()
{
    // The desired mode is stored first, so OnOperatingMode compares the gateway's reports with it.
    m_services.SetDesiredOperatingMode(OPERATING_MODE_TRANSFER_NORMAL);
    Submit(std::make_unique<COperatingMode>(OPERATING_MODE_TRANSFER_NORMAL), false);
}

void CNMEAConnDoc::OnTransferReceiveAll()
{
    m_services.SetDesiredOperatingMode(OPERATING_MODE_TRANSFER_RECEIVE_ALL);
    Submit(std::make_unique<COperatingMode>(OPERATING_MODE_TRANSFER_RECEIVE_ALL), false);
}

bool CNMEAConnDoc::IsTransferEnabled() const
{
    // Transfer modes are enabled only for gateway family 2, the same test OnOperatingMode uses.
    return GetGatewayFamily(m_device.m_modelId) == 2;
}

bool CNMEAConnDoc::IsTransferChecked(OperatingMode_e mode) const
{
    return IsTransferEnabled() && m_device.m_operatingMode == mode;
}

QString CNMEAConnDoc::PanePortText()
{
    const int port = m_wrapper.GetPort();
    if (IsPortAbsent())
        return QStringLiteral("COM %1").arg(port) + ui::kNotPresent;
    return m_services.Ports().HasPort(port) ? QStringLiteral("COM %1").arg(port) : QStringLiteral(" ");
}

QString CNMEAConnDoc::PaneBaudRateText()
{
    return QString::number(m_wrapper.GetBaud());
}

QString CNMEAConnDoc::PanePortStateText()
{
    return m_wrapper.IsOpen() ? QStringLiteral("Open") : QStringLiteral("Close");
}

QString CNMEAConnDoc::PaneTransferModeText() const
{
    switch (m_device.m_operatingMode) {
    case OPERATING_MODE_TRANSFER_NORMAL: return QStringLiteral("Transfer Normal");
    case OPERATING_MODE_TRANSFER_RECEIVE_ALL: return QStringLiteral("Transfer Receive All");
    case OPERATING_MODE_TRANSFER_RAW: return QStringLiteral("Transfer Raw");
    case OPERATING_MODE_TRANSLATE_NORMAL: return QStringLiteral("Translate Normal");
    default: return QStringLiteral(" ");
    }
}

QString CNMEAConnDoc::PaneLoggingText()
{
    return m_wrapper.IsLogging() ? QStringLiteral("Logging") : QString();
}

int CNMEAConnDoc::OnPortOpened()
{
    // Each open resets the resend count and the give-up flag, so a gateway that kept another mode
    // before is asked again.
    m_modeResends = 0;
    m_modeGivenUp = false;
    m_controller.m_tickTimer.Start();
    // The pause is submitted first, unlogged, and then the logged mode request.
    auto pause = std::make_unique<CCoffeeBreak>();
    pause->m_delay = kCoffeeBreakMs;
    Submit(std::move(pause), false);
    Submit(std::make_unique<COperatingMode>(), true);
    return 0;
}

int CNMEAConnDoc::OnPortClosed()
{
    // Cancelled first, so that a running command's "Invalid" is in the command log's file.
    m_controller.CancelAll();
    if (m_commandLog.IsShown())
        SaveCommandLog();
    return 0;
}

namespace {

QString FailedFile(const LogFileFailure& failure)
{
    return QFile::decodeName(failure.path.c_str());
}

QString FailureReason(const LogFileFailure& failure)
{
    return QString::fromLocal8Bit(failure.reason);
}

}  // namespace

void CNMEAConnDoc::SaveCommandLog()
{
    using Step = CCommandLogSavePolicy::Step;
    // The policy decides from logging and from whether rows exist. Drop and WriteToLogFolder both
    // go through SaveAndClear, whose logging flag says whether a file is written.
    Step step = m_logSaving.PortClosed(IsLogging(), m_commandLog.Rows().Count() > 0);
    if (step != Step::KeepElsewhere) {
        if (m_commandLog.SaveAndClear(m_services.LogDirectory(), step == Step::WriteToLogFolder, GetTitle())) {
            m_logSaving.Written();
            return;
        }
        // Logging that can no longer write its files is not left looking on.
        m_wrapper.StopLogging();
        const LogFileFailure& failure = m_commandLog.LastFailure();
        step = m_logSaving.LogFolderRefused(FailedFile(failure), FailureReason(failure));
        // Before the connection closes, the rows stay in the list and the user is told; while it
        // closes, they go elsewhere.
        if (step == Step::KeepInList) {
            Tell(m_logSaving.KeptInListText());
            return;
        }
    }
    // Reached for KeepElsewhere, either from the policy's first answer or after the log folder
    // refused the file.
    m_logSaving.KeptElsewhere(SaveCommandLogElsewhere());
}

bool CNMEAConnDoc::SaveCommandLogElsewhere()
{
    // The log's failure met at this close, held still, is said by the errand's message alone: the
    // last one held, as the policy keeps the last log that ended.
    const auto failure = std::find_if(m_heldWords.rbegin(), m_heldWords.rend(),
                                      [](const HeldWord& held) { return held.loggingEnded; });
    if (failure != m_heldWords.rend() && m_logSaving.TellsLogFailure(failure->words))
        m_heldWords.erase(std::next(failure).base());
    const std::string documents = platform::DocumentsFolder();
    // If the documents folder is not tried, or refuses the file, the user is asked for a folder.
    // The question repeats after each refusal until a folder takes the file or the user declines.
    if (m_logSaving.TriesDocumentsFolder(documents, m_services.LogDirectory())) {
        if (m_commandLog.WriteAndClear(documents, GetTitle())) {
            Tell(m_logSaving.KeptText(QFile::decodeName(m_commandLog.LastFileWritten().c_str())));
            return true;
        }
        m_logSaving.DocumentsFolderRefused(FailedFile(m_commandLog.LastFailure()),
                                           FailureReason(m_commandLog.LastFailure()));
    }
    // The chooser starts in the documents folder, or in the log directory when there is no
    // documents folder.
    const QString start = QFile::decodeName((documents.empty() ? m_services.LogDirectory() : documents).c_str());
    for (;;) {
        // Each round's question carries the latest refusal, since ChosenFolderRefused replaces the
        // message.
        const ui::PromptAnswer answer = Prompts().Message(m_logSaving.ChooseFolderText(), ui::ProgramCaption(),
                                                          ui::PromptButtons::YesNo, ui::PromptIcon::Question);
        if (answer != ui::PromptAnswer::Yes)
            return false;
        const std::optional<QString> chosen = Prompts().ChooseFolder(start);
        if (!chosen || chosen->isEmpty())
            return false;
        if (m_commandLog.WriteAndClear(QFile::encodeName(*chosen).toStdString(), GetTitle())) {
            Prompts().Message(CCommandLogSavePolicy::WrittenToChosenText(
                                  QFile::decodeName(m_commandLog.LastFileWritten().c_str())),
                              ui::ProgramCaption(), ui::PromptButtons::Ok, ui::PromptIcon::Information);
            return true;
        }
        m_logSaving.ChosenFolderRefused(FailedFile(m_commandLog.LastFailure()),
                                        FailureReason(m_commandLog.LastFailure()));
    }
}

int CNMEAConnDoc::OnOperatingMode(OperatingMode_e mode)
{
    // Only family 2 gateways are driven towards the desired mode.
    if (GetGatewayFamily(m_device.m_modelId) != 2)
        return 0;
    const OperatingMode_e desired = m_services.DesiredOperatingMode();
    // At the desired mode, the gateway's name is refreshed and every device is asked to claim its
    // address.
    if (mode == desired) {
        Submit(std::make_unique<CN2KDataRequest>(N2KDataRequest_e::UpdateCANName), true);
        auto claim = std::make_unique<CN2KDataRequest>(N2KDataRequest_e::RequestAddressClaim);
        claim->m_destination = kN2KAllDevices;
        Submit(std::move(claim), true);
        return 0;
    }
    // After kMaxOperatingModeResends requests the document stops asking, and m_modeGivenUp makes
    // the note appear once per open.
    if (m_modeResends >= kMaxOperatingModeResends) {
        if (!m_modeGivenUp) {
            m_modeGivenUp = true;
            AddNote(QStringLiteral("The gateway still reports operating mode %1 after %2 requests for mode %3; "
                                   "it is not asked again until the port opens again.")
                        .arg(static_cast<int>(mode))
                        .arg(kMaxOperatingModeResends)
                        .arg(static_cast<int>(desired)));
        }
        return 0;
    }
    ++m_modeResends;
    Submit(std::make_unique<COperatingMode>(desired), true);
    return 0;
}

int CNMEAConnDoc::OnAddressClaimed(unsigned char address, sCANName&)
{
    // A claim by the gateway's own address refreshes its product and configuration information.
    // Another device's claim gets a pause, then product and configuration requests sent to that
    // address.
    if (address == m_device.m_address) {
        for (const N2KDataRequest_e code : {N2KDataRequest_e::UpdateProductInfo, N2KDataRequest_e::UpdateConfigInfo1,
                                            N2KDataRequest_e::UpdateConfigInfo2, N2KDataRequest_e::UpdateConfigInfo3})
            Submit(std::make_unique<CN2KDataRequest>(code), true);
        return 0;
    }
    auto pause = std::make_unique<CCoffeeBreak>();
    pause->m_delay = kCoffeeBreakMs;
    Submit(std::move(pause), false);
    for (const N2KDataRequest_e code : {N2KDataRequest_e::RequestProductInfo, N2KDataRequest_e::RequestConfigInfo}) {
        auto request = std::make_unique<CN2KDataRequest>(code);
        request->m_destination = address;
        Submit(std::move(request), true);
    }
    return 0;
}
