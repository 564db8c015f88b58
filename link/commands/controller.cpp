/*
 * Runs the queued commands one at a time for a connection. Task holds one run of the current
 * command: Start clears the result, fires Started, restarts the time-out and calls Execute, and
 * Complete stops the time-out and fires Succeeded or Failed. Controller's tick decides what comes
 * next: it retries, ends or begins a command, and it stops the tick when nothing is left. Any
 * command released while the task is busy goes into m_released. It is deleted on a later tick or
 * cancel, once nothing of it can be on the stack.
 */
#include "link/commands/controller.h"

Task::Task() : m_onTimer([this] { return OnTimer(); })
{
    m_timeoutTimer.SetPeriod(kTaskTimeoutMs);
    m_timeoutTimer.Elapsed.Connect(&m_onTimer);
}

Task::~Task() { m_timeoutTimer.Elapsed.Disconnect(&m_onTimer); }

int Task::OnTimer()
{
    // A command released by a TimedOut handler is only deferred here, so it stays alive until the
    // handler returns.
    BusyScope busy(*this);
    m_events.TimedOut.Fire();
    return 0;
}

void Task::Start()
{
    BusyScope busy(*this);
    // A run that never completes keeps this false, so OnTick treats it as not having succeeded
    // when it decides whether to retry.
    m_result = false;
    m_events.Started.Fire();
    // A Started handler may have cancelled the queue, and the command with it.
    if (m_command == nullptr)
        return;
    // A new platform timer, so that every run gets its full time-out from its own start.
    m_timeoutTimer.SetPeriod(kTaskTimeoutMs);
    m_timeoutTimer.Start();
    m_command->Execute();
}

void Task::Complete()
{
    BusyScope busy(*this);
    // Stopping the time-out makes IsRunning false, which lets the next tick retry the command or
    // end it.
    m_timeoutTimer.Stop();
    if (m_result)
        m_events.Succeeded.Fire();
    else
        m_events.Failed.Fire();
}

void Task::Abort()
{
    BusyScope busy(*this);
    m_events.Aborted.Fire();
}

Controller::Controller() : m_onTick([this] { return OnTick(); })
{
    m_tickTimer.SetPeriod(kControllerTickMs);
    m_tickTimer.Elapsed.Connect(&m_onTick);
}

Controller::~Controller()
{
    m_tickTimer.Elapsed.Disconnect(&m_onTick);
    FreeReleased();
    // The command is ended first so that its handlers are disconnected before it and its observers
    // are deleted.
    if (Command* current = m_task.m_command) {
        current->End();
        m_task.m_command = nullptr;
        Destroy(current);
    }
    for (auto& queued : m_queue)
        Destroy(queued.release());
    m_queue.clear();
}

void Controller::DestroyObserver(TaskObserver* observer) { delete observer; }

void Controller::Submit(Command* command)
{
    m_queue.emplace_back(command);
    if (!m_tickTimer.m_enabled)
        m_tickTimer.Start();
}

void Controller::CompleteRun(bool result)
{
    m_task.SetResult(result);
    m_task.Complete();
}

void Controller::ReportError(int status)
{
    Task::BusyScope busy(m_task);
    m_task.m_events.Error.Fire(status);
}

void Controller::StopRun()
{
    // Once the time-out stops, IsRunning is false, so the next tick retries the command if it has
    // retries left, or else ends it.
    m_task.SetResult(false);
    m_task.m_timeoutTimer.Stop();
}

void Controller::Release(Command* command)
{
    if (command == nullptr)
        return;
    // While busy, the command may still be on the stack, so its deletion waits for FreeReleased.
    if (m_task.IsBusy()) {
        m_released.push_back(command);
        return;
    }
    Destroy(command);
}

void Controller::Destroy(Command* command)
{
    for (auto& observer : command->m_observers)
        DestroyObserver(observer.release());
    command->m_observers.clear();
    delete command;
}

void Controller::FreeReleased()
{
    // Swapping first leaves m_released empty while this batch is destroyed.
    std::vector<Command*> released;
    released.swap(m_released);
    for (Command* command : released)
        Destroy(command);
}

void Controller::CancelAll()
{
    if (!m_task.IsBusy())
        FreeReleased();
    m_tickTimer.Stop();
    // Because the tick is stopped first, a Submit from a handler below restarts it, and its
    // command lands in the fresh m_queue.
    std::deque<std::unique_ptr<Command>> queued;
    queued.swap(m_queue);
    // A cancel from inside an Aborted handler of this very cancel only drops what was queued.
    if (!m_cancelling) {
        m_cancelling = true;
        m_task.Abort();
        m_cancelling = false;
    }
    // This is read after Abort, because a nested cancel from an Aborted handler may already have
    // ended the current command.
    if (Command* current = m_task.m_command) {
        current->End();
        m_task.m_command = nullptr;
        Release(current);
    }
    for (auto& command : queued) {
        for (const auto& observer : command->m_observers)
            observer->Cancelled(*command);
        Release(command.release());
    }
}

int Controller::OnTick()
{
    if (!m_task.IsBusy())
        FreeReleased();
    if (m_task.IsRunning())
        return 0;
    if (Command* current = m_task.m_command) {
        // With m_retries 3, a failed or timed-out run is started again up to three more times,
        // four runs in all. The default of 1 gives two runs.
        if (!m_task.GetResult() && current->m_retries > 0) {
            --current->m_retries;
            m_task.Start();
            return 0;
        }
        current->End();
        m_task.m_command = nullptr;
        Release(current);
        return 0;
    }
    if (!m_queue.empty()) {
        Command* next = m_queue.front().release();
        m_queue.pop_front();
        m_task.m_command = next;
        {
            // Begin runs with the task busy, so a cancel inside it only defers deletion. The check
            // below then finds m_command cleared and skips Start.
            Task::BusyScope busy(m_task);
            next->Begin(*this);
        }
        if (m_task.m_command != nullptr)
            m_task.Start();
        return 0;
    }
    // With nothing current and nothing queued, the tick stops until the next Submit.
    m_tickTimer.Stop();
    return 0;
}
