// Commands: everything the program asks of the gateway, or of another device through it. A
// creator builds a command, sets its fields, pushes its observers and submits it to its
// connection's controller (controller.h), which owns it from then on, runs it one run at a time
// under its task and finally ends and deletes it.
//
// A command's handlers act only while it has begun (m_controller set): from Begin, on the
// controller's tick, until End. While it has begun it reaches the controller only through the
// narrow CommandContext below.
#pragma once

#include "link/events/events.h"

#include <boost/function.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

class Command;
class CDevice;
class CBus;

// The events of the task that runs the commands, which the observers follow.
struct TaskEvents {
    TEvent0<int> Started;
    TEvent0<int> Succeeded;
    TEvent0<int> Failed;
    TEvent0<int> Aborted;
    TEvent0<int> TimedOut;
    TEvent1<int, int> Error;  // a status code
};

// Where commands are submitted: the connection's controller.
class CommandQueue {
public:
    // Takes the command (created with new): it joins the tail of the queue and the controller's
    // tick starts if it was stopped.
    virtual void Submit(Command* command) = 0;

protected:
    ~CommandQueue() = default;
};

// What a command reaches of the controller that runs it, from Begin until End: the task of its
// run and the connection's device object and bus model.
class CommandContext {
public:
    virtual TaskEvents& RunEvents() = 0;
    virtual void SetTaskName(std::string name) = 0;
    // Sets the run's result and completes it: the task fires Succeeded or Failed.
    virtual void CompleteRun(bool result) = 0;
    // The run has failed and its time-out stops; no task event fires (an abort or a time-out is
    // already being told).
    virtual void StopRun() = 0;
    // Fires the task's Error event with the status.
    virtual void ReportError(int status) = 0;
    // Null when the controller has none.
    virtual CDevice* Device() = 0;
    virtual CBus* Bus() = 0;

protected:
    ~CommandContext() = default;
};

// Statuses of sends that a request refuses itself, without calling the gateway; their texts are
// in the error table.
inline constexpr int ERR_REQUEST_PARAMETER_INVALID = -490;  // "Parameter Invalid!": nothing defined to send
inline constexpr int ERR_REQUEST_PARAMETER_MISSING = -489;  // "Parameter Missing!": a value to send is unknown

// How a view follows the runs of a command: Attach connects its handlers to the task's events
// when the command begins, Detach disconnects them when it ends. A command cancelled while it
// waits in the queue never begins: its observers hear Cancelled instead, once, before the
// controller deletes it. The observer belongs to the command; what it points at must outlive the
// command (the document cancels its queue when the port closes, before its views go).
class TaskObserver {
public:
    virtual ~TaskObserver() = default;
    virtual void Attach(TaskEvents* events);
    virtual void Detach(TaskEvents* events);
    virtual void Cancelled(const Command& command);
};

class Command {
public:
    Command();
    virtual ~Command();
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    // Hands the command (created with new) to the controller (CommandQueue::Submit). The caller
    // keeps no pointer to it.
    virtual void Submit(CommandQueue& controller);
    // Gives the task of the current run the command's name; nothing unless the command has begun.
    void SetTaskName();
    // The name the command's task runs under; empty unless the command names it.
    virtual std::string TaskName() const { return {}; }
    // Connect and disconnect the handlers of the replies the command waits for.
    virtual void Subscribe() {}
    virtual void Unsubscribe() {}
    // The string-table identifier of the task name.
    virtual uint32_t GetNameId() const { return 0; }
    // Called by the controller only: Begin, then one Execute per run, then End.
    virtual void Begin(CommandContext& controller);
    virtual void End();
    virtual void Execute();
    virtual int OnTaskAborted();
    virtual int OnTaskTimedOut();

    // The controller of the current run; null while the command waits in the queue or has ended.
    CommandContext* m_controller = nullptr;
    // Attached in this order, before the command's own handlers, so they hear every task event
    // first. Deleted by the controller when it releases the command.
    std::vector<std::unique_ptr<TaskObserver>> m_observers;
    // Further runs the controller may start after a run that did not succeed.
    int32_t m_retries = 1;
    boost::function<int()> m_onTimedOut;
    boost::function<int()> m_onAborted;

protected:
    bool HasBegun() const { return m_controller != nullptr; }
    // Ends the current run with the result: the task's result is set and the task completes
    // (Succeeded or Failed). Nothing happens unless the command has begun.
    void CompleteRun(bool result);
    // The outcome of one send, a sequence of calls that stopped at its first non-zero status:
    // 0 lets the run wait for its reply or time-out; any other status is reported on the task's
    // Error event; a negative one also ends the run as failed when negativeFailsRun is set.
    void HandleSendResult(int status, bool negativeFailsRun = true);
    // A reply of an awaited kind arrived: whatever it carries, the run has succeeded.
    int OnReply()
    {
        CompleteRun(true);
        return 0;
    }
};

// A command whose task is named from the program's string table. Its Unsubscribe disconnects
// every handler that its Subscribe connected through Listen.
class CCommand : public Command {
public:
    ~CCommand() override = default;
    std::string TaskName() const override;
    void Unsubscribe() override;

protected:
    // The connection's device object and bus model, reached through the controller of the current
    // run; null while the command has not begun or when its controller has none.
    CDevice* Device() const;
    CBus* Bus() const;

    template <class Event, class Delegate>
    void Listen(Event& event, Delegate& handler)
    {
        m_listening.Connect(event, &handler);
    }

    // Selects the gateway's data stream, then sends; the first non-zero status.
    static int SendOnStream(CDevice& device, const std::function<int()>& send);

    // The device reported a gateway error: the run fails when the error came in a reply of one of
    // the ids the request awaits (its own command refused), and the task's Error event first gives
    // the gateway's code, the reason of the refusal. An error in any other reply, an unasked status
    // report for one, is not the run's answer and leaves it running.
    int OnGatewayError(std::span<const uint32_t> awaitedReplies, int32_t code);

private:
    ScopedConnections m_listening;
};

// Hands the command to the controller through Command::Submit; the controller owns it from then on.
void SubmitCommand(std::unique_ptr<Command> command, CommandQueue& controller);
