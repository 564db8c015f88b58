/* Messages exchanged with the communications library: one NMEA 2000 message and one NMEA 0183
   sentence, laid out byte for byte as the library delivers and accepts them. */
#ifndef ZCOMMS_MESSAGES_H
#define ZCOMMS_MESSAGES_H

#include <stdint.h>

#define ZCOMMS_N2K_DATA_CAPACITY 224
#define ZCOMMS_N183_TEXT_CAPACITY 300

typedef struct N2KMsg_s {
    uint32_t timeStamp;   /* ms */
    uint32_t pgn;         /* addressed PGNs carry 0 in the low byte; see destination */
    uint8_t priority;
    uint8_t source;
    uint8_t destination;  /* 255 for a broadcast */
    uint8_t reserved;
    uint32_t length;      /* bytes of data */
    uint8_t data[ZCOMMS_N2K_DATA_CAPACITY];
} N2KMsg_s;

typedef struct N183Msg_s {
    uint32_t timeStamp;   /* ms */
    uint32_t length;      /* characters of text */
    char text[ZCOMMS_N183_TEXT_CAPACITY];  /* start character first, no CR/LF, zero-terminated when shorter */
} N183Msg_s;

#ifdef __cplusplus
static_assert(sizeof(N2KMsg_s) == 240, "N2KMsg_s is 240 bytes");
static_assert(sizeof(N183Msg_s) == 308, "N183Msg_s is 308 bytes");
#endif

#endif
