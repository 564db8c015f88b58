// A logged command's observer outlives nothing it writes to: a log that is gone is left alone.
#include "ui/document/command_log.h"

#include "link/commands/controller.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(CCommandLogObserver, ALogThatIsGoneIsLeftAlone)
{
    Task task;
    auto log = std::make_unique<CCommandLog>();
    CCommandLogObserver observer(log.get());
    observer.Attach(&task.m_events);
    task.m_events.Started.Fire();
    log.reset();
    task.m_events.Error.Fire(-1896);
    task.m_events.Failed.Fire();
    task.m_events.Started.Fire();
    observer.Detach(&task.m_events);
    EXPECT_EQ(task.m_events.Started.ConnectionCount(), 0u);
}

}  // namespace
