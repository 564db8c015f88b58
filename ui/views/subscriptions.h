// Subscriptions that end with their holder: each Listen connects a delegate of the holder's own to
// an event, and Clear or destruction disconnects them all. The events must outlive the holder.
#pragma once

#include "link/events/events.h"

#include <memory>
#include <utility>
#include <vector>

namespace ui {

class Subscriptions {
public:
    Subscriptions() = default;
    Subscriptions(const Subscriptions&) = delete;
    Subscriptions& operator=(const Subscriptions&) = delete;
    ~Subscriptions() { Clear(); }

    // A handler connected while the event fires is called in that same fire.
    template <class R, class... A, class F>
    void Listen(TEvent<R(A...)>& event, F&& handler)
    {
        m_entries.push_back(std::make_unique<Entry<R(A...)>>(event, std::forward<F>(handler)));
    }
    void Clear() { m_entries.clear(); }
    bool Empty() const { return m_entries.empty(); }

private:
    struct AnyEntry {
        virtual ~AnyEntry() = default;
    };
    template <class Signature>
    struct Entry final : AnyEntry {
        template <class F>
        Entry(TEvent<Signature>& e, F&& f) : event(e), delegate(std::forward<F>(f))
        {
            event.Connect(&delegate);
        }
        ~Entry() override { event.Disconnect(&delegate); }
        TEvent<Signature>& event;
        typename TEvent<Signature>::Delegate delegate;
    };
    std::vector<std::unique_ptr<AnyEntry>> m_entries;
};

}  // namespace ui
