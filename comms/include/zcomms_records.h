/* Decoded gateway replies, as the communications library fills them for the program. Every record
   is exchanged byte for byte: its size and the offsets of the fields the program reads are part of
   the interface and are checked below. Fields named reserved carry nothing the program reads; the
   library sets them to zero. All numbers are little-endian. */
#ifndef ZCOMMS_RECORDS_H
#define ZCOMMS_RECORDS_H

#include <stdint.h>

/* Reply identifiers: the id a decode callback announces and the record it stands for. */
#define ZCOMMS_ID_COMMIT_TO_EEPROM 0xA001u       /* sDecodeTag */
#define ZCOMMS_ID_OPERATING_MODE 0xA011u         /* sDecodeOperatingMode */
#define ZCOMMS_ID_PORT_BAUD_CODES 0xA012u        /* sDecodePortBaudCodes */
#define ZCOMMS_ID_PORT_P_CODES 0xA013u           /* sDecodeArray_u8 */
#define ZCOMMS_ID_HARDWARE_BAUD_CODES 0xA016u    /* sDecodePortBaudCodes */
#define ZCOMMS_ID_PRODUCT_INFO 0xA041u           /* sDecodeProductInfoN2K */
#define ZCOMMS_ID_CAN_CONFIG 0xA042u             /* sDecodeCanConfig */
#define ZCOMMS_ID_CAN_INFO_FIELD1 0xA043u        /* sDecodeCanInfoField */
#define ZCOMMS_ID_CAN_INFO_FIELD2 0xA044u        /* sDecodeCanInfoField */
#define ZCOMMS_ID_CAN_INFO_FIELD3 0xA045u        /* sDecodeCanInfoField */
#define ZCOMMS_ID_RX_PGN 0xA046u                 /* sDecodeRxPGN */
#define ZCOMMS_ID_TX_PGN 0xA047u                 /* sDecodeTxPGN */
#define ZCOMMS_ID_RX_PGN_LIST 0xA048u            /* sDecodeRxPGNList */
#define ZCOMMS_ID_TX_PGN_LIST 0xA049u            /* sDecodeTxPGNList */
#define ZCOMMS_ID_PGN_LIST_DELETED 0xA04Au       /* sDecodeTag */
#define ZCOMMS_ID_ACTIVATE_PGN_LISTS 0xA04Bu     /* sDecodeTag */
#define ZCOMMS_ID_DEFAULT_PGN_LIST 0xA04Cu       /* sDecodeTag */
#define ZCOMMS_ID_PGN_LIST_PARAMS 0xA04Du        /* sDecodePGNEnableListStatus */
#define ZCOMMS_ID_STARTUP_STATUS 0xA0F0u         /* sDecodeStartupStatus, sent by the gateway unasked */
#define ZCOMMS_ID_SYSTEM_STATUS 0xA0F2u          /* sDecodeSystemStatus, sent by the gateway unasked */
#define ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE 0xA0F4u   /* sDecodeArray_u8 */

#define ZCOMMS_PGN_LIST_CAPACITY 55
#define ZCOMMS_PRODUCT_TEXT_SIZE 33
#define ZCOMMS_CAN_INFO_TEXT_SIZE 74
/* Longest configuration text the library puts in a record, so that it fits the program's 72-byte
   slot with its terminator. */
#define ZCOMMS_CAN_INFO_TEXT_MAX 71
#define ZCOMMS_ARRAY_DATA_CAPACITY 224

/* The 28 bytes every record begins with. */
typedef struct sDecodeHeader {
    uint32_t replyId;    /* the record's reply identifier */
    uint32_t timeStamp;  /* ms since the port was opened, when the library stored the record */
    int32_t error;       /* 0, or the negative code with which the gateway refused the command */
    uint32_t deviceId;   /* the gateway's device identifier */
    uint32_t modelId;    /* the gateway's hardware model ID */
    uint32_t reserved;
    int32_t stream;      /* 0 NMEA 2000, 1 NMEA 0183 */
} sDecodeHeader;

typedef struct sDecodeOperatingMode {
    sDecodeHeader header;
    uint32_t address;    /* the gateway's own NMEA 2000 source address, 255 when it has none */
    uint32_t mode;       /* OperatingMode_e */
} sDecodeOperatingMode;

typedef struct sDecodeStartupStatus {
    sDecodeHeader header;
    uint8_t reserved[12];
} sDecodeStartupStatus;

typedef struct sDecodeCanConfig {
    sDecodeHeader header;
    uint8_t reserved[5];
    uint8_t name[8];        /* the gateway's NAME, laid out as the data of its address claim */
    uint8_t reserved2;
    uint8_t address;        /* the gateway's source address */
    uint8_t addressValid;   /* non-zero when address is valid */
} sDecodeCanConfig;

typedef struct sDecodeSystemStatus {
    sDecodeHeader header;
    uint8_t reserved[8];
    uint8_t busLoad;        /* NMEA 2000 bus load, percent */
    uint8_t reserved2[131];
} sDecodeSystemStatus;

typedef struct sDecodePortBaudCodes {
    sDecodeHeader header;
    uint32_t reserved;
    uint32_t count;         /* code bytes in codes */
    uint8_t reserved2[16];
    uint8_t codes[16];      /* as sent: codes[0] = 5, codes[1] = the baud code */
} sDecodePortBaudCodes;

typedef struct sDecodeRxPGNList {
    sDecodeHeader header;
    uint32_t reserved;
    uint32_t count;         /* entries used, at most ZCOMMS_PGN_LIST_CAPACITY */
    uint32_t pgn[ZCOMMS_PGN_LIST_CAPACITY];
    uint32_t mask[ZCOMMS_PGN_LIST_CAPACITY];
} sDecodeRxPGNList;

typedef struct sDecodeTxPGNList {
    sDecodeHeader header;
    uint32_t reserved;
    uint32_t count;         /* entries used, at most ZCOMMS_PGN_LIST_CAPACITY */
    uint32_t pgn[ZCOMMS_PGN_LIST_CAPACITY];
    uint32_t word1[ZCOMMS_PGN_LIST_CAPACITY];
    uint32_t word2[ZCOMMS_PGN_LIST_CAPACITY];
    uint32_t reserved2[ZCOMMS_PGN_LIST_CAPACITY];
} sDecodeTxPGNList;

typedef struct sDecodeRxPGN {
    sDecodeHeader header;
    uint32_t reserved;
    uint32_t pgn;
    int32_t enable;         /* PGNEnable_e */
    uint32_t mask;
} sDecodeRxPGN;

typedef struct sDecodeTxPGN {
    sDecodeHeader header;
    uint32_t reserved;
    uint32_t pgn;
    int32_t enable;         /* PGNEnable_e */
    uint32_t word1;
    uint32_t word2;
    uint32_t reserved2;
} sDecodeTxPGN;

typedef struct sDecodeTag {
    sDecodeHeader header;
    uint32_t reserved;
} sDecodeTag;

typedef struct sDecodePGNEnableListStatus {
    sDecodeHeader header;
    uint32_t reserved;
    uint16_t rx[4];         /* enabled, maximum, second enabled, second maximum */
    uint16_t tx[2];         /* enabled, maximum */
    uint32_t reserved2;
} sDecodePGNEnableListStatus;

typedef struct sDecodeProductInfoN2K {
    sDecodeHeader header;
    uint32_t reserved;
    uint16_t databaseVersion;
    uint16_t productCode;
    uint8_t certificationLevel;
    uint8_t loadEquivalency;
    char modelId[ZCOMMS_PRODUCT_TEXT_SIZE];           /* each text zero-terminated inside its field */
    char softwareVersion[ZCOMMS_PRODUCT_TEXT_SIZE];
    char modelVersion[ZCOMMS_PRODUCT_TEXT_SIZE];
    char serialCode[ZCOMMS_PRODUCT_TEXT_SIZE];
    uint8_t reserved2[2];
} sDecodeProductInfoN2K;

typedef struct sDecodeCanInfoField {
    sDecodeHeader header;
    uint8_t reserved[6];
    char text[ZCOMMS_CAN_INFO_TEXT_SIZE];  /* zero-terminated, at most ZCOMMS_CAN_INFO_TEXT_MAX characters */
} sDecodeCanInfoField;

typedef struct sDecodeArray_u8 {
    sDecodeHeader header;
    uint32_t word;          /* negative acknowledgement: the code of the command not understood */
    uint32_t count;         /* data bytes used */
    uint8_t data[ZCOMMS_ARRAY_DATA_CAPACITY];
} sDecodeArray_u8;

#ifdef __cplusplus
#include <cstddef>

#define ZCOMMS_CHECK_FIELD(record, field, offset) \
    static_assert(offsetof(record, field) == (offset), #record "." #field " is at " #offset)

static_assert(sizeof(sDecodeHeader) == 28, "the record header is 28 bytes");
ZCOMMS_CHECK_FIELD(sDecodeHeader, error, 8);
ZCOMMS_CHECK_FIELD(sDecodeHeader, deviceId, 12);
ZCOMMS_CHECK_FIELD(sDecodeHeader, modelId, 16);
ZCOMMS_CHECK_FIELD(sDecodeHeader, stream, 24);

static_assert(sizeof(sDecodeOperatingMode) == 36, "sDecodeOperatingMode is 36 bytes");
ZCOMMS_CHECK_FIELD(sDecodeOperatingMode, address, 28);
ZCOMMS_CHECK_FIELD(sDecodeOperatingMode, mode, 32);

static_assert(sizeof(sDecodeStartupStatus) == 40, "sDecodeStartupStatus is 40 bytes");

static_assert(sizeof(sDecodeCanConfig) == 44, "sDecodeCanConfig is 44 bytes");
ZCOMMS_CHECK_FIELD(sDecodeCanConfig, name, 33);
ZCOMMS_CHECK_FIELD(sDecodeCanConfig, address, 42);
ZCOMMS_CHECK_FIELD(sDecodeCanConfig, addressValid, 43);

static_assert(sizeof(sDecodeSystemStatus) == 168, "sDecodeSystemStatus is 168 bytes");
ZCOMMS_CHECK_FIELD(sDecodeSystemStatus, busLoad, 36);

static_assert(sizeof(sDecodePortBaudCodes) == 68, "sDecodePortBaudCodes is 68 bytes");
ZCOMMS_CHECK_FIELD(sDecodePortBaudCodes, count, 32);
static_assert(offsetof(sDecodePortBaudCodes, codes) + 1 == 53, "the baud code is at 53");

static_assert(sizeof(sDecodeRxPGNList) == 476, "sDecodeRxPGNList is 476 bytes");
ZCOMMS_CHECK_FIELD(sDecodeRxPGNList, count, 32);
ZCOMMS_CHECK_FIELD(sDecodeRxPGNList, pgn, 36);
ZCOMMS_CHECK_FIELD(sDecodeRxPGNList, mask, 256);

static_assert(sizeof(sDecodeTxPGNList) == 916, "sDecodeTxPGNList is 916 bytes");
ZCOMMS_CHECK_FIELD(sDecodeTxPGNList, count, 32);
ZCOMMS_CHECK_FIELD(sDecodeTxPGNList, pgn, 36);
ZCOMMS_CHECK_FIELD(sDecodeTxPGNList, word1, 256);
ZCOMMS_CHECK_FIELD(sDecodeTxPGNList, word2, 476);
ZCOMMS_CHECK_FIELD(sDecodeTxPGNList, reserved2, 696);

static_assert(sizeof(sDecodeRxPGN) == 44, "sDecodeRxPGN is 44 bytes");
ZCOMMS_CHECK_FIELD(sDecodeRxPGN, pgn, 32);
ZCOMMS_CHECK_FIELD(sDecodeRxPGN, enable, 36);
ZCOMMS_CHECK_FIELD(sDecodeRxPGN, mask, 40);

static_assert(sizeof(sDecodeTxPGN) == 52, "sDecodeTxPGN is 52 bytes");
ZCOMMS_CHECK_FIELD(sDecodeTxPGN, pgn, 32);
ZCOMMS_CHECK_FIELD(sDecodeTxPGN, enable, 36);
ZCOMMS_CHECK_FIELD(sDecodeTxPGN, word1, 40);
ZCOMMS_CHECK_FIELD(sDecodeTxPGN, word2, 44);

static_assert(sizeof(sDecodeTag) == 32, "sDecodeTag is 32 bytes");

static_assert(sizeof(sDecodePGNEnableListStatus) == 48, "sDecodePGNEnableListStatus is 48 bytes");
ZCOMMS_CHECK_FIELD(sDecodePGNEnableListStatus, rx, 32);
ZCOMMS_CHECK_FIELD(sDecodePGNEnableListStatus, tx, 40);

static_assert(sizeof(sDecodeProductInfoN2K) == 172, "sDecodeProductInfoN2K is 172 bytes");
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, databaseVersion, 32);
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, productCode, 34);
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, certificationLevel, 36);
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, loadEquivalency, 37);
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, modelId, 38);
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, softwareVersion, 71);
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, modelVersion, 104);
ZCOMMS_CHECK_FIELD(sDecodeProductInfoN2K, serialCode, 137);

static_assert(sizeof(sDecodeCanInfoField) == 108, "sDecodeCanInfoField is 108 bytes");
ZCOMMS_CHECK_FIELD(sDecodeCanInfoField, text, 34);

static_assert(sizeof(sDecodeArray_u8) == 260, "sDecodeArray_u8 is 260 bytes");
ZCOMMS_CHECK_FIELD(sDecodeArray_u8, word, 28);
ZCOMMS_CHECK_FIELD(sDecodeArray_u8, count, 32);
ZCOMMS_CHECK_FIELD(sDecodeArray_u8, data, 36);

#undef ZCOMMS_CHECK_FIELD
#endif

#endif
