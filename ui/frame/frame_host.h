// What the main frame, the connection frames and the session need of the application: the
// document's services, the list of connection frames, the main frame, the port scan and watch,
// the program's version and the commands that need no connection.
#pragma once

#include "ui/document/doc_services.h"

#include <cstdint>
#include <string>
#include <vector>

class CMainFrame;
class CNMEAConnFrame;

namespace platform {
class PortWatch;
}

namespace ui {

class FrameHost : public DocServices {
public:
    // Every open connection frame, in the order their client areas were made.
    virtual std::vector<CNMEAConnFrame*>& ConnFrames() = 0;
    virtual const std::vector<CNMEAConnFrame*>& ConnFrames() const = 0;
    // Null before the start and after the end.
    virtual CMainFrame* MainFrame() const = 0;
    // The ports on offer, for a new scan.
    virtual PortList& ScannedPorts() = 0;
    // Null: arrivals and removals go unnoticed.
    virtual platform::PortWatch* PortWatch() const = 0;
    virtual std::string ProgramVersion() const = 0;
    // A stored desired mode other than 1 or 2 becomes 2.
    virtual void RestoreDesiredOperatingMode(int32_t mode) = 0;

    // The application's handlers of the main window's commands (commands.def).
    virtual CNMEAConnFrame* OnFileNewConnection() = 0;
    virtual void OnFileOpen() = 0;
    virtual void OnAppExit() = 0;
    virtual void OnAppAbout() = 0;
    virtual void OnTransferReceiveAll() = 0;
    virtual void OnTransferNormal() = 0;
    virtual void OnChooseLogDirectory() = 0;
    // The main window closes: the session is saved, or the exit question asked.
    virtual void OnMainFrameClose() = 0;

protected:
    ~FrameHost() = default;
};

}  // namespace ui
