// The ground every document, view and application test stands on: the widget test base
// (UiFixture), a documents folder and an empty serial-device tree of the test's own, and a
// communications library whose entry points the test fills (FakeLibrary).
#pragma once

#include "link/comms/dll_load.h"
#include "link/comms/zcomms_wrapper.h"
#include "platform/documents_folder.h"
#include "tests/ui/support/fake_library.h"
#include "tests/ui/support/ui_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <string>

namespace ui_test {

class FolderFixture : public UiFixture {
protected:
    FolderFixture()
    {
        FakeLibrary() = {};
        CZCommsWrapper::s_serialPortsEnumerated = true;
        platform::SetDocumentsFolderForTesting(folder.path().toStdString() + "/Documents");
        QDir().mkpath(folder.path() + "/Documents");
        QDir().mkpath(folder.path() + "/dev");
        QDir().mkpath(folder.path() + "/sys");
        QDir().mkpath(folder.path() + "/udev");
    }
    ~FolderFixture() override { platform::SetDocumentsFolderForTesting(std::nullopt); }

    // The empty serial-device tree the port list scans.
    platform::SerialDeviceRoots SerialRoots() const
    {
        const std::string root = folder.path().toStdString();
        return {root + "/dev", root + "/sys", root + "/udev"};
    }

    QTemporaryDir folder;
    std::unique_ptr<CDllLoadZComms> library = MakeFakeLibrary();
};

}  // namespace ui_test
