// The user-interface thread on Qt's event loop: thread timers are QObject timers (precise, so the
// phase holds; Qt delivers one tick for expirations missed while the loop was busy); a paused one is
// killed and, resumed, waits once for its phase before it runs at its period again. Posted
// messages share one wake event: it delivers the messages queued when it is handled, and a message
// posted after that wakes the loop again, so timers and painting get their turn between bursts and
// a nested event loop (a modal box) still receives messages. Build it on the thread that runs the
// event loop, after the QCoreApplication, and destroy it after every timer and receiver is gone.
#pragma once

#include "platform/ui_thread.h"

#include <atomic>
#include <memory>

namespace platform {

class QtUiThread final : public UiThread {
public:
    QtUiThread();
    ~QtUiThread() override;

    TimerId CreateTimer(uint32_t periodMs, TimerProc proc) override;
    void DestroyTimer(TimerId id) override;
    void PauseTimer(TimerId id) override;
    void ResumeTimer(TimerId id) override;

    class Dispatcher;

private:
    void WakeForPostedMessage() override;
    void DeliverPostedMessages();

    std::unique_ptr<Dispatcher> m_dispatcher;
    std::atomic<bool> m_wakePosted{false};
};

}  // namespace platform
