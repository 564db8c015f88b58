// A communications library of fakes for the widget tests: every call is recorded, and the test
// says what opening a port, setting a callback, starting a log and reading the load answer.
#pragma once

#include "link/comms/dll_load.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui_test {

// A library of fakes: every call is recorded in calls(); Open answers openResult, or for a port
// of openResultOf what that names.
struct FakeLibraryState {
    std::vector<std::string> calls;
    int openResult = 0;
    std::map<int, int> openResultOf;
    int decodeCallbackResult = 0;
    std::string logName;
    int logFlags = -1;
    // What starting a log answers; stopping one always succeeds.
    int logStartResult = 0;
    // The connection log's failure callback the connection registered, and the log state the
    // library reports (running follows the starts and stops).
    ZCommsLogFailureCallback logFailureCallback = nullptr;
    void* logFailureContext = nullptr;
    ZCommsLogState_s logState{};
    // Set: the next close, or the next stop, of a running log fails it as a full disk does in the
    // library: the log ends, the state tells why ("No space left on device", the log's file), and
    // the failure callback runs on the calling thread before the call returns.
    bool logFailsAtClose = false;
    bool logFailsAtStop = false;
    // The receive load in thousandths of a percent; a non-zero result leaves it unwritten.
    int rxLoading = 0;
    int rxLoadingResult = 0;
};
FakeLibraryState& FakeLibrary();
// A loader that found no file, with the fakes put in its table.
std::unique_ptr<CDllLoadZComms> MakeFakeLibrary();

}  // namespace ui_test
