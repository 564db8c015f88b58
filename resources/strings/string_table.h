// The program's string table: 8-bit texts under fixed numeric identifiers. Identifiers 134 to 164
// are the task names that the command log shows for every run of a command.
#pragma once

#include <cstdint>
#include <string_view>

enum StringId_e : uint32_t {
    IDS_TASK_IDLE = 134,
    IDS_TASK_UPDATE_OPERATING_MODE = 135,
    IDS_TASK_CHANGE_OPERATING_MODE = 136,
    IDS_TASK_UNKNOWN = 137,
    IDS_TASK_UPDATE_CAN_NAME = 138,
    IDS_TASK_UPDATE_PRODUCT_INFO = 139,
    IDS_TASK_UPDATE_CONFIG_INFO = 140,
    IDS_TASK_REQUEST_ADDRESS_CLAIM = 141,
    IDS_TASK_REQUEST_PRODUCT_INFO = 142,
    IDS_TASK_REQUEST_CONFIG_INFO = 143,
    IDS_TASK_DOWNLOAD_RX_LIST = 144,
    IDS_TASK_DOWNLOAD_TX_LIST = 145,
    IDS_TASK_ENABLE_RX_PGN = 146,
    IDS_TASK_DISABLE_RX_PGN = 147,
    IDS_TASK_ENABLE_TX_PGN = 148,
    IDS_TASK_DISABLE_TX_PGN = 149,
    IDS_TASK_DEFAULT_RX_LIST = 150,
    IDS_TASK_DEFAULT_TX_LIST = 151,
    IDS_TASK_CLEAR_TX_LIST = 152,  // the transmit list comes first here, unlike its neighbours
    IDS_TASK_CLEAR_RX_LIST = 153,
    IDS_TASK_ACTIVATE_LISTS = 154,
    IDS_TASK_COMMIT_LISTS = 155,
    IDS_TASK_GET_LISTS_PARAMS = 156,
    IDS_TASK_GET_PORT_BAUD = 157,
    IDS_TASK_SET_PORT_BAUD = 158,
    IDS_TASK_GET_HARDWARE_BAUD = 159,
    IDS_TASK_SET_HARDWARE_BAUD = 160,
    IDS_TASK_GET_PORT_PCODE = 161,
    IDS_TASK_SET_PORT_PCODE = 162,
    IDS_TASK_CHANGE_DEVICE_INSTANCE = 163,
    IDS_TASK_CHANGE_SYSTEM_INSTANCE = 164,
};

// The text under the identifier; empty when the table holds none (identifier 0 included).
// The text lives for the whole process.
std::string_view LoadResourceString(uint32_t id);
