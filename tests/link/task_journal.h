// Test helpers for commands on the virtual clock: a journal of what happened when, observers
// that write every task event into it, and a command whose runs a test scripts.
#pragma once

#include "link/commands/command.h"
#include "link/commands/controller.h"
#include "platform/virtual_ui_thread.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tasktest {

using Lines = std::vector<std::string>;

// "<virtual ms> <who> <what>", in the order things happened.
struct Journal {
    explicit Journal(platform::VirtualUiThread& t) : thread(t) {}
    void Add(const std::string& who, const std::string& what)
    {
        lines.push_back(std::to_string(thread.Now()) + " " + who + " " + what);
    }
    Lines Take() { return std::exchange(lines, {}); }

    platform::VirtualUiThread& thread;
    Lines lines;
};

// Hands each of the six task events to one function: the event's name ("Started", "Succeeded",
// "Failed", "Aborted", "TimedOut", "Error") and, for Error, the status code (else 0).
class TaskEventRelay : public TaskObserver {
public:
    using Sink = std::function<void(const std::string& event, int code)>;

    explicit TaskEventRelay(Sink sink, bool* destroyed = nullptr) : m_sink(std::move(sink)), m_destroyed(destroyed)
    {
        m_started = [this] { return Pass("Started"); };
        m_succeeded = [this] { return Pass("Succeeded"); };
        m_failed = [this] { return Pass("Failed"); };
        m_aborted = [this] { return Pass("Aborted"); };
        m_timedOut = [this] { return Pass("TimedOut"); };
        m_error = [this](int code) { return Pass("Error", code); };
    }
    ~TaskEventRelay() override
    {
        if (m_destroyed != nullptr)
            *m_destroyed = true;
    }

    void Attach(TaskEvents* events) override
    {
        events->Started.Connect(&m_started);
        events->Succeeded.Connect(&m_succeeded);
        events->Failed.Connect(&m_failed);
        events->Aborted.Connect(&m_aborted);
        events->TimedOut.Connect(&m_timedOut);
        events->Error.Connect(&m_error);
    }
    void Detach(TaskEvents* events) override
    {
        events->Started.Disconnect(&m_started);
        events->Succeeded.Disconnect(&m_succeeded);
        events->Failed.Disconnect(&m_failed);
        events->Aborted.Disconnect(&m_aborted);
        events->TimedOut.Disconnect(&m_timedOut);
        events->Error.Disconnect(&m_error);
    }

private:
    int Pass(const std::string& event, int code = 0)
    {
        m_sink(event, code);
        return 0;
    }

    Sink m_sink;
    bool* m_destroyed;
    TEvent0<int>::Delegate m_started, m_succeeded, m_failed, m_aborted, m_timedOut;
    TEvent1<int, int>::Delegate m_error;
};

// Writes each task event into the journal as "<name> <Event>" ("<name> Error <code>"). An action,
// when set, runs after each entry with the entry's text after the name.
class RecordingObserver final : public TaskEventRelay {
public:
    RecordingObserver(Journal& journal, std::string name, bool* destroyed = nullptr)
        : TaskEventRelay(
              [this, &journal, name = std::move(name)](const std::string& event, int code) {
                  const std::string what = event == "Error" ? event + " " + std::to_string(code) : event;
                  journal.Add(name, what);
                  if (action)
                      action(what);
              },
              destroyed)
    {
    }

    std::function<void(const std::string& event)> action;
};

}  // namespace tasktest
