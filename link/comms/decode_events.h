// What the message-only window hands to the user-interface thread: the raw decode events, one per
// kind of posted record, and the errors it reports. The device is their first subscriber.
#pragma once

#include "link/comms/reply_kinds.h"
#include "link/events/events.h"
#include "zcomms_api.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>

// An error passed by value: every subscriber receives its own copy. The program's own errors
// carry 0 and an empty text in the last two fields.
struct CError {
    int32_t code = 0;  // negative
    int32_t number = 0;
    std::string text;
};

// The event of a reply kind: with the record, and with the place of the identifier that answered
// when several identifiers answer the kind (reply_kinds.h).
template <class Record, std::size_t Identifiers>
using ReplyEvent = std::conditional_t<Identifiers == 1, TEvent1<int, Record&>, TEvent2<int, Record&, int>>;

// The raw events, one per kind of posted record: the two received kinds, then one per reply kind.
// The records are freed after the fire: no subscriber may keep a reference.
struct DecodeEvents {
    TEvent1<int, N2KMsg_s&> N2KRx;
    TEvent1<int, N183Msg_s&> N183Rx;
#define KEELSIGHT_REPLY_EVENT(message, event, Record, callback, mark, read, ...) \
    ReplyEvent<Record, std::initializer_list<unsigned>{__VA_ARGS__}.size()> event;
    KEELSIGHT_REPLY_KINDS(KEELSIGHT_REPLY_EVENT)
#undef KEELSIGHT_REPLY_EVENT
};
