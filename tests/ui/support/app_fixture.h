// The application object as widget tests build it: the virtual user-interface thread, an in-memory
// settings store, scripted prompts (UiFixture), an empty serial-device tree and a documents folder of the
// test's own, over a communications library whose entry points the test fills (FakeLibrary).
#pragma once

#include "tests/ui/support/folder_fixture.h"
#include "ui/app/keelsight_app.h"

#include <QCoreApplication>

#include <memory>

namespace ui_test {

class AppFixture : public FolderFixture {
protected:
    ~AppFixture() override { app.reset(); }

    // The application over the fake library (or the one given) and the manual port watch (or the
    // one given), not yet initialised.
    CKeelsightApp& MakeApp(const CDllLoadZComms* dll = nullptr, platform::PortWatch* watch = nullptr)
    {
        app = std::make_unique<CKeelsightApp>(CKeelsightApp::Services{
            prompts, dll ? dll : library.get(), SerialRoots(), watch ? watch : &portWatch});
        return *app;
    }

    std::unique_ptr<CKeelsightApp> app;
};

}  // namespace ui_test
