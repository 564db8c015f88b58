// The application object as widget tests build it: the virtual user-interface thread, an in-memory
// settings store, scripted prompts (UiFixture), an empty serial-device tree and a documents folder of the
// test's own, over a communications library whose entry points the test fills (FakeLibrary).
#pragma once

#include "link/comms/dll_load.h"
#include "link/comms/zcomms_wrapper.h"
#include "platform/documents_folder.h"
#include "tests/ui/support/ui_fixture.h"
#include "ui/app/keelsight_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui_test {

// A library of fakes: every call is recorded in calls(); Open answers openResult.
struct FakeLibraryState {
    std::vector<std::string> calls;
    int openResult = 0;
    int decodeCallbackResult = 0;
    std::string logName;
    int logFlags = -1;
    // What starting a log answers; stopping one always succeeds.
    int logStartResult = 0;
    // The receive load in thousandths of a percent; a non-zero result leaves it unwritten.
    int rxLoading = 0;
    int rxLoadingResult = 0;
};
FakeLibraryState& FakeLibrary();
// A loader that found no file, with the fakes put in its table.
std::unique_ptr<CDllLoadZComms> MakeFakeLibrary();

class AppFixture : public UiFixture {
protected:
    AppFixture()
    {
        FakeLibrary() = {};
        CZCommsWrapper::s_serialPortsEnumerated = true;
        platform::SetDocumentsFolderForTesting(folder.path().toStdString() + "/Documents");
        QDir().mkpath(folder.path() + "/Documents");
        QDir().mkpath(folder.path() + "/dev");
        QDir().mkpath(folder.path() + "/sys");
        QDir().mkpath(folder.path() + "/udev");
    }
    ~AppFixture() override
    {
        app.reset();
        platform::SetDocumentsFolderForTesting(std::nullopt);
    }

    // The application over the fake library (or the one given) and the manual port watch (or the
    // one given), not yet initialised.
    CKeelsightApp& MakeApp(const CDllLoadZComms* dll = nullptr, platform::PortWatch* watch = nullptr)
    {
        app = std::make_unique<CKeelsightApp>(CKeelsightApp::Services{
            prompts, dll ? dll : library.get(), SerialRoots(), watch ? watch : &portWatch});
        return *app;
    }

    // The empty serial-device tree the application scans.
    platform::SerialDeviceRoots SerialRoots() const
    {
        const std::string root = folder.path().toStdString();
        return {root + "/dev", root + "/sys", root + "/udev"};
    }

    QTemporaryDir folder;
    std::unique_ptr<CDllLoadZComms> library = MakeFakeLibrary();
    std::unique_ptr<CKeelsightApp> app;
};

}  // namespace ui_test
