#include "link/commands/command.h"

#include "link/commands/controller.h"
#include "link/model/device.h"
#include "resources/strings/string_table.h"

#include <algorithm>

void TaskObserver::Attach(TaskEvents*) {}

void TaskObserver::Detach(TaskEvents*) {}

Command::Command()
    : m_onTimedOut([this] { return OnTaskTimedOut(); }), m_onAborted([this] { return OnTaskAborted(); })
{
}

// Observers still held were never handed to a controller's release.
Command::~Command() = default;

void Command::Submit(Controller& controller)
{
    controller.m_queue.emplace_back(this);
    if (!controller.m_tickTimer.m_enabled)
        controller.m_tickTimer.Start();
}

void Command::Begin(Controller& controller)
{
    m_controller = &controller;
    SetTaskName();
    Subscribe();
    TaskEvents& events = controller.m_task.m_events;
    for (const auto& observer : m_observers)
        observer->Attach(&events);
    events.TimedOut.Connect(&m_onTimedOut);
    events.Aborted.Connect(&m_onAborted);
}

void Command::End()
{
    if (m_controller == nullptr)
        return;
    Task& task = m_controller->m_task;
    task.SetName(std::string());
    Unsubscribe();
    for (const auto& observer : m_observers)
        observer->Detach(&task.m_events);
    task.m_events.TimedOut.Disconnect(&m_onTimedOut);
    task.m_events.Aborted.Disconnect(&m_onAborted);
    m_controller = nullptr;
}

void Command::Execute() { CompleteRun(true); }

int Command::OnTaskAborted()
{
    if (m_controller != nullptr) {
        m_controller->m_task.SetResult(false);
        m_controller->m_task.m_timeoutTimer.Stop();
    }
    return 0;
}

int Command::OnTaskTimedOut()
{
    if (m_controller != nullptr) {
        m_controller->m_task.SetResult(false);
        m_controller->m_task.m_timeoutTimer.Stop();
    }
    return 0;
}

void Command::CompleteRun(bool result)
{
    if (m_controller == nullptr)
        return;
    m_controller->m_task.SetResult(result);
    m_controller->m_task.Complete();
}

void Command::HandleSendResult(int status, bool negativeFailsRun)
{
    if (status == 0 || m_controller == nullptr)
        return;
    m_controller->m_task.m_events.Error.Fire(status);
    // An Error handler may have cancelled the queue and so ended this command.
    if (status < 0 && negativeFailsRun)
        CompleteRun(false);
}

void CCommand::SetTaskName()
{
    const std::string_view name = LoadResourceString(GetNameId());
    if (m_controller != nullptr)
        m_controller->m_task.SetName(std::string(name));
}

int CCommand::OnGatewayError(std::span<const uint32_t> awaitedReplies)
{
    const CDevice* device = Device();
    if (device != nullptr &&
        std::find(awaitedReplies.begin(), awaitedReplies.end(), device->ErrorReplyId()) != awaitedReplies.end())
        CompleteRun(false);
    return 0;
}

CDevice* CCommand::Device() const
{
    const auto* controller = dynamic_cast<const CController*>(m_controller);
    return controller != nullptr ? controller->m_device : nullptr;
}

CBus* CCommand::Bus() const
{
    const auto* controller = dynamic_cast<const CController*>(m_controller);
    return controller != nullptr ? controller->m_bus : nullptr;
}

void CCommand::Unsubscribe() { m_listening.DisconnectAll(); }

int CCommand::SendOnStream(CDevice& device, const std::function<int()>& send)
{
    const int status = device.m_cmdSetStream(device.m_stream);
    return status != 0 ? status : send();
}
