/* Status codes the communications library returns: 0 for success, a negative code otherwise. The
   same numbers travel in the error field of a reply record when the gateway refuses a command. */
#ifndef ZCOMMS_ERRORS_H
#define ZCOMMS_ERRORS_H

#define ZCOMMS_OK 0

/* An entry point the library provides but whose work it does not do; the header says which. */
#define ERR_COMMS_NOT_SUPPORTED (-696)

#define ERR_COMMS_UNSPECIFIED (-1199)
#define ERR_COMMS_INVALID_HANDLE (-1197)
#define ERR_COMMS_TOO_MANY_HANDLES (-1196)
#define ERR_COMMS_THREAD_START (-1195)
#define ERR_COMMS_WRITE_FAILED (-1193)
#define ERR_COMMS_PORT_CLOSED (-1189)
#define ERR_COMMS_GET_DCB (-1180)
#define ERR_COMMS_SET_DCB (-1179)
#define ERR_COMMS_PORT_OUT_OF_RANGE (-1177)
/* The only three codes an open reports for a port that cannot be had: no such device or no serial
   line; busy (another opener, in this process or another, holds it); the user has no right to
   open the device. The program says which of the three it met. No other entry point returns
   them. */
#define ERR_COMMS_PORT_NOT_EXIST (-1176)
#define ERR_COMMS_PORT_CANNOT_OPEN (-1175)
#define ERR_COMMS_PORT_ACCESS_DENIED (-1188)
#define ERR_COMMS_BAUD_INVALID (-1173)
#define ERR_COMMS_BUFFER_OVERFLOW (-1170)
#define ERR_COMMS_BUFFER_UNDERFLOW (-1169)
#define ERR_COMMS_DATA_OUT_OF_RANGE (-1159)
#define ERR_COMMS_UNEXPECTED_DATA_TYPE (-1156)
#define ERR_COMMS_MESSAGE_UNINITIALISED (-1155)
#define ERR_COMMS_STREAM_INVALID (-1153)
#define ERR_COMMS_LOG_FILE_ERROR (-1150)
#define ERR_COMMS_LOG_NAME_NULL (-1149)
#define ERR_COMMS_LOG_NAME_TOO_LONG (-1148)
#define ERR_COMMS_LOG_CANNOT_OPEN (-1147)
#define ERR_COMMS_DECODE_BAD_DATA (-1140)
#define ERR_COMMS_DECODE_NO_DEFINITION (-1139)

#endif
