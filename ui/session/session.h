// The session kept between runs in the settings store's "Session" section: "Version",
// "LogFileLocation" and the "Data" blob (session_blob.h) of the desired operating mode, the main
// window and every connection frame (placement, column widths, split, port, baud rate, message-list
// columns). Saved at the main window's close while every connection is still open; restored once
// at start, only when it was saved by this very version of the program.
#pragma once

#include "ui/session/codec/session_blob.h"

#include <cstdint>
#include <vector>

class CNMEAConnFrame;

namespace ui {
class FrameHost;
}

namespace ui::session {

// The rate a restored connection falls back to when its rate is no longer offered.
inline constexpr int kFallbackBaudRate = 115200;

// What the running application would save: the blob's session, and each frame's split client
// width ("Split-Clients"), which the blob has no room for.
Session CaptureSession(const ui::FrameHost& app);
ConnFrameSession CaptureFrame(const CNMEAConnFrame& frame);
std::vector<int32_t> CaptureSplitClients(const ui::FrameHost& app);

// Writes "Version", "LogFileLocation", "Data" and "Split-Clients". On a refused write the values
// stored before are put back, the user is told, and the result is false.
bool SaveSession(ui::FrameHost& app);

// Restores the stored session; false when there is none to restore (no "Version" or another one,
// no "Data", a "Data" that is no blob, a blob that holds no session), and then only the log
// directory may have been read. The frame whose record is maximised ends active and maximised;
// without one, the last. A "Data" not read whole (a blob that is not, or a value that is no blob)
// is said, with the number of connections that came back, and kept aside in the damaged
// sessions' section (settings_keys.h) before a save can replace it.
bool LoadSession(ui::FrameHost& app);
// One restored connection: port and rate, column set and widths, split (in proportion to the
// client width it was saved in, 0 when not known), placement fitted to the main window's area;
// a maximised state and the activation are left to LoadSession.
void RestoreFrame(ui::FrameHost& app, CNMEAConnFrame& frame, const ConnFrameSession& record, int splitClient = 0);

// The main window closes: with automatic saving on the session is saved at once; otherwise the
// exit question decides whether to save it (turning automatic saving on or off) or delete it.
void OnMainFrameClose(ui::FrameHost& app);

}  // namespace ui::session
