// What the message-only window hands to the user-interface thread: the raw decode events, one per
// kind of posted record, and the errors it reports. The device is their first subscriber.
#pragma once

#include "link/events/events.h"
#include "zcomms_api.h"

#include <cstdint>
#include <string>

// An error passed by value: every subscriber receives its own copy. The program's own errors
// carry 0 and an empty text in the last two fields.
struct CError {
    int32_t code = 0;  // negative
    int32_t number = 0;
    std::string text;
};

// The raw events, one per kind of posted record. The records are freed after the fire: no
// subscriber may keep a reference.
struct DecodeEvents {
    TEvent1<int, N2KMsg_s&> N2KRx;
    TEvent1<int, N183Msg_s&> N183Rx;
    TEvent1<int, sDecodeOperatingMode&> OperationMode;
    TEvent1<int, sDecodeStartupStatus&> StartupStatus;
    TEvent1<int, sDecodeSystemStatus&> SystemStatus;
    TEvent1<int, sDecodePortBaudCodes&> HardwareBaudCodes;
    TEvent1<int, sDecodePortBaudCodes&> PortBaudCodes;
    TEvent1<int, sDecodeRxPGNList&> RxPGNList;
    TEvent1<int, sDecodeTxPGNList&> TxPGNList;
    TEvent1<int, sDecodeRxPGN&> RxPGN;
    TEvent1<int, sDecodeTxPGN&> TxPGN;
    TEvent1<int, sDecodeTag&> ActivatePGNLists;
    TEvent1<int, sDecodeTag&> DefaultPGNList;
    TEvent1<int, sDecodeTag&> PGNListDeleted;
    TEvent1<int, sDecodeTag&> CommitToEEPROM;
    TEvent1<int, sDecodePGNEnableListStatus&> PGNListsParams;
    TEvent1<int, sDecodeCanConfig&> CanConfig;
    TEvent1<int, sDecodeProductInfoN2K&> ProductInfo;
    TEvent2<int, sDecodeCanInfoField&, int> CanInfo;  // with the field number 1, 2 or 3
    TEvent1<int, sDecodeArray_u8&> NegativeAcknowledge;
    TEvent1<int, sDecodeArray_u8&> PortPCodes;
};
