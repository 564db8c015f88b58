// The services of the user-interface thread that the link layer runs on: periodic thread timers
// whose ticks arrive on that thread, and posted messages that any thread may hand to a receiver
// living there. Two backends implement it: Qt's event loop (qt/qt_ui_thread.h) and a virtual clock
// that tests advance by hand (virtual_ui_thread.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

// 0 is never a valid identifier.
using TimerId = std::uintptr_t;
// Called on the user-interface thread with the identifier of the timer that expired.
using TimerProc = void (*)(TimerId id);
// Shorter periods are raised to this.
inline constexpr uint32_t kMinimumTimerPeriodMs = 10;

// 0 is never a valid receiver.
using ReceiverId = std::uint64_t;

// An owned copy carried by a posted message. It is freed with the message: after its handler
// returns, when the message is purged, or when it cannot be delivered.
class PostedPayload {
public:
    virtual ~PostedPayload() = default;
};

template <class T>
class PostedCopy final : public PostedPayload {
public:
    explicit PostedCopy(const T& v) : value(v) {}
    T value;
};

// Copies of several messages of one kind carried by one post, delivered in their order. The
// post counts as that many messages (PostedMessage::count).
template <class T>
class PostedBatch final : public PostedPayload {
public:
    explicit PostedBatch(std::vector<T> v) : values(std::move(v)) {}
    std::vector<T> values;
};

struct PostedMessage {
    uint32_t id = 0;  // see RegisterMessage
    intptr_t wParam = 0;
    intptr_t lParam = 0;
    std::unique_ptr<PostedPayload> payload;
    // How many messages the post carries: 1, or the size of a PostedBatch.
    std::size_t count = 1;
};

class PostedMessageHandler {
public:
    virtual void OnPostedMessage(PostedMessage& message) = 0;

protected:
    ~PostedMessageHandler() = default;
};

using PostedMessagePredicate = std::function<bool(const PostedMessage&)>;

class UiThread {
public:
    UiThread() = default;
    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;
    virtual ~UiThread();

    // Thread timers; user-interface thread only. A timer is free-running: its phase is fixed when
    // it is created, and expirations that pile up while the thread is busy arrive as one tick.
    // CreateTimer returns 0 when no timer can be created.
    virtual TimerId CreateTimer(uint32_t periodMs, TimerProc proc) = 0;
    virtual void DestroyTimer(TimerId id) = 0;
    // A paused timer keeps its identifier and its phase and calls nothing, so it costs the thread
    // no wake-up; resumed, its next tick comes at the next moment of its phase, between now and one
    // period from now, as if it had run all along. A backend that cannot pause a timer lets its
    // ticks come (these two do nothing).
    virtual void PauseTimer(TimerId) {}
    virtual void ResumeTimer(TimerId) {}

    // Milliseconds of a monotonic clock that never steps with the wall clock; the timers run on it.
    virtual uint64_t MonotonicMs() const;

    // Receivers; user-interface thread only. Removing a receiver frees the messages still queued
    // for it; the handler must outlive its registration.
    ReceiverId AddReceiver(PostedMessageHandler& handler);
    void RemoveReceiver(ReceiverId receiver);

    // Whether a post is refused once kPostedMessageLimit messages are queued. Beyond the limit go
    // only the few messages that must arrive however far behind the thread is (a gateway's answers
    // and the errors reported in their place), never a stream of data.
    enum class Admission { WithinLimit, BeyondLimit };

    // Any thread. Posts are delivered on the user-interface thread in the order they were
    // posted, across all receivers. Returns false, and frees the message, when the receiver is
    // not registered, or when kPostedMessageLimit messages are already queued and the post is
    // admitted only within the limit. A batch posted below the limit is taken whole, so the queue
    // may pass the limit by less than one batch.
    bool Post(ReceiverId receiver, PostedMessage message, Admission admission = Admission::WithinLimit);

    // Queued messages beyond which Post refuses: a user-interface thread that falls behind loses
    // messages instead of memory.
    static constexpr std::size_t kPostedMessageLimit = 10000;

    // User-interface thread only. Removes and frees the queued posts of one receiver that the
    // predicate selects, and returns how many messages they carried. The predicate runs under the
    // queue's lock and must not post.
    std::size_t Purge(ReceiverId receiver, const PostedMessagePredicate& select);

    // Messages queued, a batch counting as the messages it carries; and the posts that carry them.
    std::size_t QueuedMessageCount() const;
    std::size_t QueuedPostCount() const;

protected:
    // Called on the posting thread after each post: the backend has DeliverNextMessage called on
    // the user-interface thread until the message is delivered (one wake may serve several posts).
    virtual void WakeForPostedMessage() = 0;
    // Delivers the oldest queued post, if any; false when the queue was empty.
    bool DeliverNextMessage();

private:
    struct Queued {
        ReceiverId receiver;
        PostedMessage message;
    };
    mutable std::mutex m_mutex;
    std::deque<Queued> m_queue;
    std::size_t m_queuedMessages = 0;  // the counts of the queued posts
    std::unordered_map<ReceiverId, PostedMessageHandler*> m_receivers;
    ReceiverId m_lastReceiver = 0;
};

// The user-interface thread of the process: installed by the application (or a test) before any
// timer starts, removed after the last timer is gone. Null when none is installed.
UiThread* CurrentUiThread();
void SetCurrentUiThread(UiThread* thread);

// Installs a thread for one scope and restores the previous one after it.
class ScopedUiThread {
public:
    explicit ScopedUiThread(UiThread& thread);
    ~ScopedUiThread();
    ScopedUiThread(const ScopedUiThread&) = delete;
    ScopedUiThread& operator=(const ScopedUiThread&) = delete;

private:
    UiThread* m_previous;
};

// A process-wide message identifier for a name: the same name always gives the same identifier,
// different names different ones, all from 0xC000 upwards. Thread-safe.
uint32_t RegisterMessage(std::string_view name);

}  // namespace platform
