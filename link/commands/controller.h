// The per-connection command queue. Commands run one at a time, in submission order, driven by a
// 50 ms tick that runs only while there is work. The one task holds the current command's run:
// its name and result, a 2000 ms time-out counted from the start of each run, and the events the
// observers follow. On each tick the controller looks at the task: a run still going is left
// alone; a run that ended without success is started again while the command has retries left;
// otherwise the command is ended and deleted, and on the next tick the next one begins.
//
// Completions, time-outs and aborts happen inside other events; the controller reacts only on its
// next tick. A command released while a task event fires or a command runs (a cancel from inside
// an observer, say) is deleted later, once nothing of it can be on the stack.
#pragma once

#include "link/commands/command.h"
#include "link/events/events.h"
#include "link/events/timer.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CDevice;
class CBus;
class CZCommsWrapper;

inline constexpr uint32_t kControllerTickMs = 50;
inline constexpr uint32_t kTaskTimeoutMs = 2000;

class Task {
public:
    Task();
    virtual ~Task();
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;

    virtual int OnTimer();
    // One run of the current command: the result is cleared, Started fires, the time-out starts
    // afresh and the command sends (it may complete the run before this returns).
    virtual void Start();
    // Stops the time-out and fires Succeeded or Failed by the result.
    virtual void Complete();
    // Fires Aborted; the current command's own handler then ends the run.
    virtual void Abort();
    virtual std::string GetName() const { return m_name; }
    virtual bool GetResult() const { return m_result; }
    virtual bool IsRunning() const { return m_timeoutTimer.m_enabled; }
    virtual void SetName(std::string name) { m_name = std::move(name); }
    virtual void SetResult(bool result) { m_result = result; }

    // True while a task event fires or the current command is being begun or run.
    bool IsBusy() const { return m_busy > 0; }

    // Marks the task busy for its lifetime.
    class BusyScope {
    public:
        explicit BusyScope(Task& task) : m_task(task) { ++m_task.m_busy; }
        ~BusyScope() { --m_task.m_busy; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Task& m_task;
    };

    std::string m_name;  // the current command's task name while it has begun, else empty
    bool m_result = false;
    Timer m_timeoutTimer;
    TaskEvents m_events;
    Command* m_command = nullptr;  // owned by the controller
    boost::function<int()> m_onTimer;

private:
    int m_busy = 0;
};

class Controller : public CommandQueue, public CommandContext {
public:
    Controller();
    // Frees the queued and the current commands with their observers, ending the current one
    // (its handlers are disconnected) without firing any task event. The objects the commands
    // subscribe to must still exist; never destroy a controller from inside one of its events.
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    virtual void DestroyObserver(TaskObserver* observer);
    // Deletes the command and its observers; nothing for null.
    virtual void Release(Command* command);
    // Stops the tick, fires Aborted on the task, ends and releases the current command and
    // releases every queued one, front to back; those never began, so no task event tells of
    // them: their observers hear Cancelled instead. A command submitted from inside an Aborted or
    // Cancelled handler is not among them and runs later.
    virtual void CancelAll();
    virtual int OnTick();

    void Submit(Command* command) override;
    // The commands submitted and not yet begun, first to run first.
    const std::deque<std::unique_ptr<Command>>& Queued() const { return m_queue; }

    // The context of the current command's run: the task's operations.
    TaskEvents& RunEvents() override { return m_task.m_events; }
    void SetTaskName(std::string name) override { m_task.SetName(std::move(name)); }
    void CompleteRun(bool result) override;
    void StopRun() override;
    // Fires Error with the task busy, so that a command cancelled by a handler outlives the call.
    void ReportError(int status) override;
    CDevice* Device() override { return nullptr; }
    CBus* Bus() override { return nullptr; }

    Timer m_tickTimer;
    Task m_task;
    boost::function<int()> m_onTick;

private:
    std::deque<std::unique_ptr<Command>> m_queue;  // submitted, not yet begun

    void Destroy(Command* command);
    void FreeReleased();

    std::vector<Command*> m_released;  // released while the task was busy
    bool m_cancelling = false;
};

// The controller of a connection document, with the link objects its requests talk to; the
// document sets the three pointers after building the controller.
class CController : public Controller {
public:
    CDevice* Device() override { return m_device; }
    CBus* Bus() override { return m_bus; }

    CDevice* m_device = nullptr;
    CBus* m_bus = nullptr;
    CZCommsWrapper* m_wrapper = nullptr;
};
