// Test helpers for commands on the virtual clock: a journal of what happened when, observers
// that write every task event into it, and a command whose runs a test scripts.
#pragma once

#include "command.h"
#include "controller.h"
#include "virtual_ui_thread.h"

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

// Writes each of the six task events as "<name> <Event>" ("<name> Error <code>"). An action,
// when set, runs after the observer wrote an event of that kind.
class RecordingObserver final : public TaskObserver {
public:
    RecordingObserver(Journal& journal, std::string name, bool* destroyed = nullptr)
        : m_journal(journal), m_name(std::move(name)), m_destroyed(destroyed)
    {
        started = [this] { return Note("Started"); };
        succeeded = [this] { return Note("Succeeded"); };
        failed = [this] { return Note("Failed"); };
        aborted = [this] { return Note("Aborted"); };
        timedOut = [this] { return Note("TimedOut"); };
        error = [this](int code) { return Note("Error " + std::to_string(code)); };
    }
    ~RecordingObserver() override
    {
        if (m_destroyed != nullptr)
            *m_destroyed = true;
    }

    void Attach(TaskEvents* events) override
    {
        events->Started.Connect(&started);
        events->Succeeded.Connect(&succeeded);
        events->Failed.Connect(&failed);
        events->Aborted.Connect(&aborted);
        events->TimedOut.Connect(&timedOut);
        events->Error.Connect(&error);
    }
    void Detach(TaskEvents* events) override
    {
        events->Started.Disconnect(&started);
        events->Succeeded.Disconnect(&succeeded);
        events->Failed.Disconnect(&failed);
        events->Aborted.Disconnect(&aborted);
        events->TimedOut.Disconnect(&timedOut);
        events->Error.Disconnect(&error);
    }

    // Runs after an event whose journal text starts with the given word.
    std::function<void(const std::string& event)> action;

private:
    int Note(const std::string& what)
    {
        m_journal.Add(m_name, what);
        if (action)
            action(what);
        return 0;
    }

    Journal& m_journal;
    std::string m_name;
    bool* m_destroyed;
    TEvent0<int>::Delegate started, succeeded, failed, aborted, timedOut;
    TEvent1<int, int>::Delegate error;
};

}  // namespace tasktest
