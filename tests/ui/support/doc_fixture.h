// Documents and views as their tests build them: over fake services (FakeDocServices) rather than
// the application, so these tests link only the document and view layers.
#pragma once

#include "tests/ui/support/fake_doc_services.h"
#include "tests/ui/support/folder_fixture.h"

#include <memory>

namespace ui_test {

class DocFixture : public FolderFixture {
protected:
    ~DocFixture() override { services.reset(); }

    // The services over the fixture's serial-device tree; what the application would be.
    FakeDocServices& MakeServices()
    {
        services = std::make_unique<FakeDocServices>(prompts, SerialRoots());
        return *services;
    }

    std::unique_ptr<FakeDocServices> services;
};

}  // namespace ui_test
