/*
 * Keeps the posted-message queue and the receiver table that both backends share; timers are left
 * to the backends. Any thread appends to one deque under m_mutex, and m_queuedMessages stays equal
 * to the sum of the queued posts' counts. WakeForPostedMessage leads the backend to call
 * DeliverNextMessage, which pops the oldest post and runs its handler. Posts removed by
 * RemoveReceiver or Purge are moved into a local vector, so their payloads are freed after the
 * lock is released.
 */
#include "platform/ui_thread.h"

#include <chrono>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {

UiThread::~UiThread() = default;

uint64_t UiThread::MonotonicMs() const
{
    using namespace std::chrono;
    // The steady_clock epoch is unspecified, so only differences between readings mean anything.
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ReceiverId UiThread::AddReceiver(PostedMessageHandler& handler)
{
    std::lock_guard lock(m_mutex);
    // The counter is incremented first, so the first receiver gets 1 and 0 is never handed out.
    const ReceiverId id = ++m_lastReceiver;
    m_receivers.emplace(id, &handler);
    return id;
}

void UiThread::RemoveReceiver(ReceiverId receiver)
{
    // This vector outlives the locked block, so the payload destructors run without holding
    // m_mutex.
    std::vector<Queued> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_receivers.erase(receiver);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->receiver == receiver) {
                m_queuedMessages -= it->message.count;
                dropped.push_back(std::move(*it));
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
    }
}

bool UiThread::Post(ReceiverId receiver, PostedMessage message, Admission admission)
{
    {
        std::lock_guard lock(m_mutex);
        // The limit is compared before the new count is added. With 9999 queued, a batch of 50 is
        // accepted and 10049 are queued, and the next WithinLimit post is refused. BeyondLimit
        // skips only the limit test, not the receiver test.
        if (!m_receivers.contains(receiver) ||
            (admission == Admission::WithinLimit && m_queuedMessages >= kPostedMessageLimit))
            return false;
        m_queuedMessages += message.count;
        m_queue.push_back({receiver, std::move(message)});
    }
    // The wake runs after the lock is released.
    WakeForPostedMessage();
    return true;
}

std::size_t UiThread::Purge(ReceiverId receiver, const PostedMessagePredicate& select)
{
    std::vector<Queued> dropped;
    std::size_t messages = 0;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if (it->receiver == receiver && select(it->message)) {
                messages += it->message.count;
                dropped.push_back(std::move(*it));
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
        m_queuedMessages -= messages;
    }
    return messages;
}

std::size_t UiThread::QueuedMessageCount() const
{
    std::lock_guard lock(m_mutex);
    return m_queuedMessages;
}

std::size_t UiThread::QueuedPostCount() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

bool UiThread::DeliverNextMessage()
{
    PostedMessage message;
    PostedMessageHandler* handler = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return false;
        Queued& front = m_queue.front();
        m_queuedMessages -= front.message.count;
        // The message is moved out before pop_front destroys the queue entry. A post whose
        // receiver is no longer registered is consumed without a call and still returns true.
        message = std::move(front.message);
        if (auto it = m_receivers.find(front.receiver); it != m_receivers.end())
            handler = it->second;
        m_queue.pop_front();
    }
    if (handler)
        handler->OnPostedMessage(message);
    return true;
}

namespace {

UiThread* g_current = nullptr;

}  // namespace

UiThread* CurrentUiThread() { return g_current; }

void SetCurrentUiThread(UiThread* thread) { g_current = thread; }

ScopedUiThread::ScopedUiThread(UiThread& thread) : m_previous(CurrentUiThread())
{
    SetCurrentUiThread(&thread);
}

ScopedUiThread::~ScopedUiThread() { SetCurrentUiThread(m_previous); }

uint32_t RegisterMessage(std::string_view name)
{
    static std::mutex mutex;
    static std::map<std::string, uint32_t, std::less<>> ids;
    std::lock_guard lock(mutex);
    if (auto it = ids.find(name); it != ids.end())
        return it->second;
    // Identifiers follow the order of first registration: the first name gets 0xC000, the second
    // 0xC001, because each new name grows the map by one.
    const uint32_t id = 0xC000u + static_cast<uint32_t>(ids.size());
    ids.emplace(std::string(name), id);
    return id;
}

}  // namespace platform
