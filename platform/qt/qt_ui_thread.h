// The user-interface thread on Qt's event loop: thread timers are QObject timers (precise, so the
// phase holds; Qt delivers one tick for expirations missed while the loop was busy), and posted
// messages wake the loop with one event each. Build it on the thread that runs the event loop,
// after the QCoreApplication, and destroy it after every timer and receiver is gone.
#pragma once

#include "ui_thread.h"

#include <memory>

namespace platform {

class QtUiThread final : public UiThread {
public:
    QtUiThread();
    ~QtUiThread() override;

    TimerId CreateTimer(uint32_t periodMs, TimerProc proc) override;
    void DestroyTimer(TimerId id) override;

    class Dispatcher;

private:
    void WakeForPostedMessage() override;

    std::unique_ptr<Dispatcher> m_dispatcher;
};

}  // namespace platform
