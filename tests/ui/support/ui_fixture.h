// The base of every widget test: the virtual user-interface thread (so timers run only when the test
// advances the clock), an empty in-memory settings store, scripted prompts to hand to the windows
// under test and a port watch the test announces changes on; the thread and the store are installed
// for the test and removed after it. Clocks a test fixes are given back.
#pragma once

#include "platform/local_clock.h"
#include "platform/port_watch.h"
#include "platform/settings_store.h"
#include "platform/utc_clock.h"
#include "platform/virtual_ui_thread.h"
#include "tests/ui/support/scripted_prompts.h"

#include <gtest/gtest.h>

namespace ui_test {

class UiFixture : public ::testing::Test {
protected:
    ~UiFixture() override
    {
        platform::SetUtcNowForTesting(nullptr);
        platform::SetLocalNowForTesting(nullptr);
    }

    platform::VirtualUiThread uiThread;
    platform::InMemorySettingsStore settings;
    platform::ManualPortWatch portWatch;
    ScriptedPrompts prompts;

private:
    platform::ScopedUiThread m_installedThread{uiThread};
    platform::ScopedSettingsStore m_installedSettings{settings};
};

}  // namespace ui_test
