// The session kept between runs in the settings store's "Session" section: "Version",
// "LogFileLocation" and the "Data" blob (session_blob.h) of the desired operating mode, the main
// window and every connection frame (placement, column widths, split, port, baud rate, message-list
// columns). Saved at the main window's close while every connection is still open; restored once
// at start, only when it was saved by this very version of the program.
#pragma once

#include "ui/session/codec/session_blob.h"

class CNMEAConnFrame;

namespace ui {
class FrameHost;
}

namespace ui::session {

// The rate a restored connection falls back to when its rate is no longer offered, or it has no port.
inline constexpr int kFallbackBaudRate = 115200;

// What the running application would save.
Session CaptureSession(const ui::FrameHost& app);
ConnFrameSession CaptureFrame(const CNMEAConnFrame& frame);

// Writes "Version", "LogFileLocation" and "Data". On a refused write the values stored before are
// put back, the user is told, and the result is false.
bool SaveSession(ui::FrameHost& app);

// Restores the stored session; false when there is none to restore (no "Version" or another one,
// no "Data", a blob that holds no session), and then only the log directory may have been read.
bool LoadSession(ui::FrameHost& app);
// One restored connection: port and rate, column set and widths, split, placement; it ends active.
void RestoreFrame(ui::FrameHost& app, CNMEAConnFrame& frame, const ConnFrameSession& record);

// The main window closes: with automatic saving on the session is saved at once; otherwise the
// exit question decides whether to save it (turning automatic saving on or off) or delete it.
void OnMainFrameClose(ui::FrameHost& app);

}  // namespace ui::session
