/*
 * Runs one queued command. Submit hands it to a queue, and Begin binds it to a controller, names
 * the task and subscribes. Begin also attaches the observers and connects the timeout and abort
 * handlers to the run's events. End undoes these steps and clears the controller, so every later
 * call that forwards to the controller does nothing. CCommand adds a task name from resources,
 * device and bus access, and the handling of gateway refusals.
 */
#include "link/commands/command.h"

#include "link/model/device.h"
#include "resources/strings/string_table.h"

#include <algorithm>

// The base observer ignores attach, detach and cancel.
void TaskObserver::Attach(TaskEvents*) {}

void TaskObserver::Detach(TaskEvents*) {}

void TaskObserver::Cancelled(const Command&) {}

Command::Command()
    : m_onTimedOut([this] { return OnTaskTimedOut(); }), m_onAborted([this] { return OnTaskAborted(); })
{
}

// Observers still held were never handed to a controller's release.
Command::~Command() = default;

// The queue gets a raw pointer; SubmitCommand releases its unique_ptr so the caller no longer owns
// it.
void Command::Submit(CommandQueue& controller) { controller.Submit(this); }

void SubmitCommand(std::unique_ptr<Command> command, CommandQueue& controller)
{
    // A null command is ignored.
    if (command != nullptr)
        command.release()->Submit(controller);
}

void Command::Begin(CommandContext& controller)
{
    m_controller = &controller;
    SetTaskName();
    Subscribe();
    TaskEvents& events = controller.RunEvents();
    for (const auto& observer : m_observers)
        observer->Attach(&events);
    events.TimedOut.Connect(&m_onTimedOut);
    events.Aborted.Connect(&m_onAborted);
}

void Command::End()
{
    // A second End, or End without Begin, returns at once.
    if (m_controller == nullptr)
        return;
    m_controller->SetTaskName(std::string());
    Unsubscribe();
    TaskEvents& events = m_controller->RunEvents();
    for (const auto& observer : m_observers)
        observer->Detach(&events);
    events.TimedOut.Disconnect(&m_onTimedOut);
    events.Aborted.Disconnect(&m_onAborted);
    m_controller = nullptr;
}

void Command::SetTaskName()
{
    if (m_controller != nullptr)
        m_controller->SetTaskName(TaskName());
}

// The base command finishes at once with success.
void Command::Execute() { CompleteRun(true); }

// Both an abort and a timeout stop the run the same way.
int Command::OnTaskAborted()
{
    if (m_controller != nullptr)
        m_controller->StopRun();
    return 0;
}

int Command::OnTaskTimedOut()
{
    if (m_controller != nullptr)
        m_controller->StopRun();
    return 0;
}

void Command::CompleteRun(bool result)
{
    if (m_controller == nullptr)
        return;
    m_controller->CompleteRun(result);
}

void Command::HandleSendResult(int status, bool negativeFailsRun)
{
    // Zero is success and reports nothing; positive codes are reported but never fail the run. For
    // example, -5 with negativeFailsRun reports and then fails the run, unless a handler already
    // ended it.
    if (status == 0 || m_controller == nullptr)
        return;
    m_controller->ReportError(status);
    // An Error handler may have cancelled the queue and so ended this command.
    if (status < 0 && negativeFailsRun)
        CompleteRun(false);
}

std::string CCommand::TaskName() const { return std::string(LoadResourceString(GetNameId())); }

int CCommand::OnGatewayError(std::span<const uint32_t> awaitedReplies, int32_t code)
{
    const CDevice* device = Device();
    // This acts only when the device's error reply is among the awaited ones; otherwise the error
    // belongs to another command.
    if (device == nullptr ||
        std::find(awaitedReplies.begin(), awaitedReplies.end(), device->ErrorReplyId()) == awaitedReplies.end())
        return 0;
    // A refusal carries its reason; an Error handler may cancel the queue and so end this command.
    HandleSendResult(code, false);
    // This fails the run even for a positive code, since HandleSendResult was told not to.
    CompleteRun(false);
    return 0;
}

CDevice* CCommand::Device() const { return m_controller != nullptr ? m_controller->Device() : nullptr; }

CBus* CCommand::Bus() const { return m_controller != nullptr ? m_controller->Bus() : nullptr; }

void CCommand::Unsubscribe() { m_listening.DisconnectAll(); }

int CCommand::SendOnStream(CDevice& device, const std::function<int()>& send)
{
    // The stream is set first; a nonzero status returns without sending.
    const int status = device.m_cmdSetStream(device.m_stream);
    return status != 0 ? status : send();
}
