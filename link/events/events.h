// Multicast events: a publisher owns a TEvent, subscribers own boost::function delegates and
// connect pointers to them. Fire calls the delegates synchronously, in connection order:
// - a delegate connected during a fire is called in that same fire, after all earlier ones;
// - a delegate disconnected before it is reached is not called;
// - the same delegate may be connected more than once; one Disconnect removes every entry of it.
// A handler may disconnect any delegate, its own included, and may destroy the event (or its
// owner) it is called from: the fire then stops at once, calling no further delegate. Delegates
// without a target are skipped. Parameters declared by value reach each handler as a copy of
// its own; parameters declared as references reach every handler as the same object.
// User-interface thread only; an event is never copied.
//
// A subscriber that connects to several events keeps a ScopedConnections (below): it connects
// each handler once and disconnects all of them when it goes.
#pragma once

#include <boost/function.hpp>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class Signature>
class TEvent;

template <class R, class... A>
class TEvent<R(A...)> {
public:
    using Delegate = boost::function<R(A...)>;

    TEvent() = default;
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    virtual ~TEvent()
    {
        for (Frame* f = m_frames; f != nullptr; f = f->outer)
            f->eventGone = true;
    }

    void Connect(Delegate* delegate)
    {
        if (delegate != nullptr)
            m_delegates.push_back(delegate);
    }

    void Disconnect(Delegate* delegate)
    {
        if (delegate == nullptr)
            return;
        if (m_frames == nullptr) {
            std::erase(m_delegates, delegate);
            return;
        }
        // Entries of a running fire stay in place until the outermost fire has returned.
        for (Delegate*& entry : m_delegates) {
            if (entry == delegate) {
                entry = nullptr;
                m_holes = true;
            }
        }
    }

    void Fire(A... args)
    {
        Frame frame(*this);
        for (std::size_t i = 0; i < m_delegates.size(); ++i) {
            Delegate* delegate = m_delegates[i];
            if (delegate == nullptr || delegate->empty())
                continue;
            (*delegate)(args...);
            if (frame.eventGone)
                return;
        }
    }

    // True while a fire of this event is running (its delegates may be on the stack).
    bool IsFiring() const { return m_frames != nullptr; }

    std::size_t ConnectionCount() const
    {
        return static_cast<std::size_t>(
            std::count_if(m_delegates.begin(), m_delegates.end(), [](Delegate* d) { return d != nullptr; }));
    }

private:
    // One per running fire, on the firing stack; lets the destructor tell running fires to stop.
    struct Frame {
        explicit Frame(TEvent& e) : event(e), outer(e.m_frames) { e.m_frames = this; }
        ~Frame()
        {
            if (eventGone)
                return;
            event.m_frames = outer;
            if (outer == nullptr && event.m_holes) {
                std::erase(event.m_delegates, nullptr);
                event.m_holes = false;
            }
        }
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

        TEvent& event;
        Frame* outer;
        bool eventGone = false;
    };

    std::vector<Delegate*> m_delegates;
    Frame* m_frames = nullptr;
    bool m_holes = false;
};

template <class R>
class TEvent0 : public TEvent<R()> {};

template <class R, class A>
class TEvent1 : public TEvent<R(A)> {};

template <class R, class A, class B>
class TEvent2 : public TEvent<R(A, B)> {};

template <class R, class A, class B, class C>
class TEvent3 : public TEvent<R(A, B, C)> {};

template <class R, class A, class B, class C, class D>
class TEvent4 : public TEvent<R(A, B, C, D)> {};

// The connections of one subscriber. Connect takes either a handler, which the connections then
// own, or a pointer to a delegate the caller owns and keeps alive while it is connected.
// DisconnectAll, and the destructor, disconnect everything connected so far. Every event must
// outlive its connection. A handler may call DisconnectAll on its own connections: a handler of an
// event that is still firing is kept until the connections are destroyed.
class ScopedConnections {
public:
    ScopedConnections() = default;
    ~ScopedConnections() { DisconnectAll(); }
    ScopedConnections(const ScopedConnections&) = delete;
    ScopedConnections& operator=(const ScopedConnections&) = delete;

    template <class R, class... A, class Handler>
    void Connect(TEvent<R(A...)>& event, Handler&& handler)
    {
        using Delegate = typename TEvent<R(A...)>::Delegate;
        auto link = std::make_unique<Link<R(A...)>>(event);
        if constexpr (std::is_convertible_v<Handler, Delegate*>) {
            link->delegate = handler;
        } else {
            link->owned = Delegate(std::forward<Handler>(handler));
            link->delegate = &link->owned;
        }
        event.Connect(link->delegate);
        m_links.push_back(std::move(link));
    }

    void DisconnectAll()
    {
        std::vector<std::unique_ptr<LinkBase>> links = std::move(m_links);
        m_links.clear();
        for (auto& link : links) {
            if (link->Disconnect())
                m_retired.push_back(std::move(link));
        }
    }

    std::size_t Count() const { return m_links.size(); }

private:
    struct LinkBase {
        virtual ~LinkBase() = default;
        // Disconnects; true when the event is firing, so the handler may be running.
        virtual bool Disconnect() = 0;
    };

    template <class Signature>
    struct Link final : LinkBase {
        explicit Link(TEvent<Signature>& e) : event(e) {}
        bool Disconnect() override
        {
            event.Disconnect(delegate);
            return event.IsFiring();
        }

        TEvent<Signature>& event;
        typename TEvent<Signature>::Delegate owned;
        typename TEvent<Signature>::Delegate* delegate = nullptr;
    };

    std::vector<std::unique_ptr<LinkBase>> m_links;
    std::vector<std::unique_ptr<LinkBase>> m_retired;
};
