// CKeelsightApp: the one application object. It holds what every connection shares (the desired
// operating mode, the log directory, the port list, the name tables, the program's version, the
// list of connection frames), makes the main window at start and opens the first connection, and
// carries the commands that do not need a connection: New Connection, File Open, Exit, About,
// "Choose Log directory..." and the Transfer commands while no connection is active.
// User-interface thread only.
#pragma once

#include "link/comms/dll_load.h"
#include "link/app/port_list.h"
#include "zcomms_api.h"
#include "protocol/file_version.h"
#include "protocol/lib_n2k.h"
#include "protocol/n2k_name_table.h"
#include "ui/frame/frame_host.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CNMEAConnFrame;

namespace ui {
class Prompts;
}
namespace platform {
class PortWatch;
}

class CKeelsightApp final : public ui::FrameHost {
public:
    // What the program's start gives the application; tests give fakes.
    struct Services {
        ui::Prompts& prompts;
        const CDllLoadZComms* library = nullptr;  // null: no communications library at all
        platform::SerialDeviceRoots serialRoots = {};
        platform::PortWatch* portWatch = nullptr;  // null: arrivals and removals go unnoticed
    };

    // Builds the members in order: desired mode 2, empty log directory, the port list (whose first
    // scan sets the log directory to the documents folder), the name tables, the version reader.
    explicit CKeelsightApp(Services services);
    ~CKeelsightApp();
    CKeelsightApp(const CKeelsightApp&) = delete;
    CKeelsightApp& operator=(const CKeelsightApp&) = delete;

    OperatingMode_e m_desiredOperatingMode = OPERATING_MODE_TRANSFER_RECEIVE_ALL;
    std::string m_logDirectory;
    PortList m_portList;
    CN2KNameTable m_nameTable;
    VexLib::ILibN2K* m_libN2K;
    // Every open connection frame, in the order their client areas were made.
    std::vector<CNMEAConnFrame*> m_connFrames;
    VexLib::FileVersion m_fileVersion;

    // Start-up: the version, the main frame, the session or one new maximised connection, the
    // main window shown. False when the main frame cannot be made.
    bool InitInstance();
    // Closes what is left and drops the main frame.
    int ExitInstance();

    // A stored desired mode other than 1 or 2 becomes 2.
    void RestoreDesiredOperatingMode(int32_t mode) override;

    // The session in the settings store: written at the main window's close, restored at start
    // (false when there is none to restore: then the start opens one new connection).
    bool SaveSession();
    bool LoadSession();

    // Commands.
    CNMEAConnFrame* OnFileNewConnection() override;
    void OnFileOpen() override;
    void OnAppExit() override;
    void OnAppAbout() override;
    void OnTransferReceiveAll() override { m_desiredOperatingMode = OPERATING_MODE_TRANSFER_RECEIVE_ALL; }
    void OnTransferNormal() override { m_desiredOperatingMode = OPERATING_MODE_TRANSFER_NORMAL; }
    void OnChooseLogDirectory() override;

    void OnMainFrameClose() override;

    CMainFrame* MainFrame() const override { return m_mainFrame.get(); }
    std::vector<CNMEAConnFrame*>& ConnFrames() override { return m_connFrames; }
    const std::vector<CNMEAConnFrame*>& ConnFrames() const override { return m_connFrames; }
    PortList& ScannedPorts() override { return m_portList; }
    std::string ProgramVersion() const override { return m_fileVersion.GetFileVersion(); }
    ui::Prompts& Prompts() const override { return m_services.prompts; }
    std::string& LogDirectory() override { return m_logDirectory; }
    const PortList& Ports() const override { return m_portList; }
    OperatingMode_e DesiredOperatingMode() const override { return m_desiredOperatingMode; }
    void SetDesiredOperatingMode(OperatingMode_e mode) override { m_desiredOperatingMode = mode; }
    const CN2KNameTable& NameTable() const override { return m_nameTable; }
    const VexLib::ILibN2K& LibN2K() const override { return *m_libN2K; }
    platform::PortWatch* PortWatch() const override { return m_services.portWatch; }

    // Why a connection could not be made, for the one message that says so.
    QString ConnectionFailureCause() const;

private:
    CNMEAConnFrame* OpenConnection(const QString& title);

    Services m_services;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
