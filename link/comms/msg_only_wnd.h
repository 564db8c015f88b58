// The one crossing from the communications library's thread to the user-interface thread. The
// library's callbacks read the pending message or reply through the connection's wrapper and post
// an owned heap copy of it, with a registered message, to the connection's message-only window
// (received messages in batches, each message handled in turn as if posted alone); a failed read
// posts its error code instead. On the user-interface thread the window fires the
// matching raw decode event of the device with the copy, then frees it; an error code goes to the
// connection's error handler. Purging removes and frees the queued record messages and leaves the
// queued error messages (they carry no copy).
#pragma once

#include "link/comms/decode_events.h"
#include "link/comms/reply_kinds.h"
#include "link/events/events.h"
#include "platform/ui_thread.h"
#include "zcomms_api.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class CZCommsWrapper;
class CMsgOnlyWnd;

// The registered callback messages: the two received kinds, the error message, and one message
// per reply kind (reply_kinds.h).
struct CallbackMessages {
    uint32_t N183_RX_MESSAGE;
    uint32_t N2K_RX_MESSAGE;
    uint32_t ERROR_MESSAGE;
#define KEELSIGHT_REPLY_MESSAGE(message, ...) uint32_t message;
    KEELSIGHT_REPLY_KINDS(KEELSIGHT_REPLY_MESSAGE)
#undef KEELSIGHT_REPLY_MESSAGE
};
// Any thread; registers the messages by name, in the order of PostedMessageTable, on first use.
// The program calls it once at start-up so that the identifiers are taken in order.
const CallbackMessages& RegisteredCallbackMessages();

// Every registered callback message, in the order the purge walks them: the received kinds, then
// the reply kinds in their order, with the error message after TX_PGN_LIST_MESSAGE.
inline constexpr std::size_t kPostedMessageCount = sizeof(CallbackMessages) / sizeof(uint32_t);
const std::array<uint32_t, kPostedMessageCount>& PostedMessageTable();

// What the callbacks and the window need of their connection (the connection document), which is
// the callbacks' context. The connection builds its window first and destroys it last, after its
// wrapper has ended the library's handle, so that no callback outlives the window.
class CMsgOnlyWndOwner {
public:
    // Called on the library's thread: only the wrapper's reads and the window's posting.
    virtual CZCommsWrapper& CallbackWrapper() = 0;
    virtual CMsgOnlyWnd& CallbackWindow() = 0;
    // Called on the user-interface thread.
    virtual DecodeEvents& DecodeTargets() = 0;
    virtual void OnError(CError error) = 0;

protected:
    ~CMsgOnlyWndOwner() = default;
};

class CMsgOnlyWnd final : public platform::PostedMessageHandler {
public:
    // Registers as a receiver of the user-interface thread at once; the owner is only stored.
    explicit CMsgOnlyWnd(CMsgOnlyWndOwner* owner, platform::UiThread& thread = *platform::CurrentUiThread());
    // Stops receiving: messages still queued are freed, later posts are refused and freed.
    ~CMsgOnlyWnd();
    CMsgOnlyWnd(const CMsgOnlyWnd&) = delete;
    CMsgOnlyWnd& operator=(const CMsgOnlyWnd&) = delete;

    // The most received messages one post carries across.
    static constexpr std::size_t kReceiveBatch = 128;

    // Any thread. A received message (N2K_RX_MESSAGE, N183_RX_MESSAGE) is refused when the
    // user-interface thread has fallen so far behind that the queue is at its limit, and counted
    // as lost; a reply or an error code is queued however long the queue is, so that no command
    // waits for an answer that was thrown away. False, the copy freed, when refused or when the
    // window is gone.
    bool Post(uint32_t message, intptr_t wParam, intptr_t lParam, std::unique_ptr<platform::PostedPayload> copy);
    // Any thread. Received messages of one kind (N2KMsg_s or N183Msg_s) in one post, admitted or
    // refused, and counted as lost, as Post does with one; handled as that many posts in a row.
    template <class Msg>
    bool PostBatch(uint32_t message, std::vector<Msg> messages);
    // Any thread. Received messages that never reached the queue (their copies could not be made).
    void CountLostMessage() { CountLostMessages(1); }
    void CountLostMessages(uint64_t count) { m_lostMessages.fetch_add(count, std::memory_order_relaxed); }
    // Any thread. Received messages the library delivered that the program lost since the window
    // was built; the library counts its own losses apart.
    uint64_t LostMessages() const { return m_lostMessages.load(std::memory_order_relaxed); }
    // User-interface thread: removes and frees the queued record messages, and the messages of a
    // batch under delivery that have not fired yet; returns how many.
    std::size_t PurgeRecords();

    // The connection log's failures (LogFailureCallback). Any thread: one more was told; true
    // when none was waiting, so that one post of ERROR_MESSAGE carries every failure told until
    // it is handled. User-interface thread: true once for those told since the last take; the
    // post of a failure already taken tells nothing.
    bool NoteLogFailure() { return !m_logFailure.exchange(true, std::memory_order_acq_rel); }
    bool TakeLogFailure() { return m_logFailure.exchange(false, std::memory_order_acq_rel); }

    void OnPostedMessage(platform::PostedMessage& message) override;

    // User-interface thread. True while the messages of a batch are being handled; once the last
    // of them has been, BatchHandled fires. Nothing is painted in between (unless a handler opens a
    // modal box), so a subscriber whose work for one message is undone by the next may leave it
    // until then.
    bool HandlingBatch() const { return m_delivering != nullptr; }
    TEvent0<int> BatchHandled;

private:
    // The batch whose messages are firing: a nested event loop started by a handler delivers later
    // posts only after the rest of it.
    class Delivery {
    public:
        virtual void FireNext() = 0;
        std::size_t remaining = 0;

    protected:
        ~Delivery() = default;
    };
    template <class Msg, auto Event>
    bool FireBatch(platform::PostedMessage& message);
    void FinishDelivering();

    CMsgOnlyWndOwner* m_owner;
    platform::UiThread& m_thread;
    const platform::ReceiverId m_receiver;
    std::atomic<uint64_t> m_lostMessages{0};
    std::atomic<bool> m_logFailure{false};  // told, and not yet taken
    Delivery* m_delivering = nullptr;
};

// Posts ERROR_MESSAGE with the code to the owner's window.
void PostErrorMessage(CMsgOnlyWndOwner* owner, int code);
// Removes and frees the record copies still queued for the owner's window.
std::size_t PurgePostedRecords(CMsgOnlyWndOwner* owner);

// The callbacks given to the library, with the owner as context. A null context does nothing; a
// reply callback ignores a non-zero status and an identifier it does not serve.
void N2KRxCallback(void* context);
void N183RxCallback(void* context);
#define KEELSIGHT_DECLARE_REPLY_CALLBACK(message, event, Record, callback, ...) \
    void callback(void* context, unsigned id, int status);
KEELSIGHT_REPLY_KINDS(KEELSIGHT_DECLARE_REPLY_CALLBACK)
#undef KEELSIGHT_DECLARE_REPLY_CALLBACK

// The connection log's failure callback: notes the failure with the window and posts
// ERROR_MESSAGE with the code, as a failed read does, unless a post for an earlier failure is still
// waiting to be handled.
void LogFailureCallback(void* context, int code);

// Registers the two receive callbacks, then the reply callback of every reply identifier in the
// order of the reply kinds, with the owner as context. Every registration is tried; the results
// are combined with a bitwise OR, so 0 means that all succeeded.
int RegisterConnectionCallbacks(CZCommsWrapper& wrapper, CMsgOnlyWndOwner* owner);
