/*
 * Looks up the program's texts by numeric identifier. The texts sit in a constexpr array of
 * identifier and text rows kept in ascending identifier order, and that order is checked at
 * compile time. A binary search then finds a row in logarithmic time. Each text is a string
 * literal, so every view handed out stays valid for the whole process.
 */
#include "resources/strings/string_table.h"

#include <algorithm>
#include <iterator>

namespace {

// One table row: an identifier from StringId_e and a view of the literal text stored under it.
struct StringRow {
    uint32_t id;
    std::string_view text;
};

// Sorted by identifier.
constexpr StringRow kStrings[] = {
    {IDS_TASK_IDLE, "Idle"},
    {IDS_TASK_UPDATE_OPERATING_MODE, "Update Operating Mode"},
    {IDS_TASK_CHANGE_OPERATING_MODE, "Change Operating Mode"},
    {IDS_TASK_UNKNOWN, "Unknown"},
    {IDS_TASK_UPDATE_CAN_NAME, "Update CAN Name"},
    {IDS_TASK_UPDATE_PRODUCT_INFO, "Update Product Information"},
    {IDS_TASK_UPDATE_CONFIG_INFO, "Update Configuration Information"},
    {IDS_TASK_REQUEST_ADDRESS_CLAIM, "Requesting Address Claim Info"},
    {IDS_TASK_REQUEST_PRODUCT_INFO, "Update Product Information (remote device)"},
    {IDS_TASK_REQUEST_CONFIG_INFO, "Update Configuration Information (remote device)"},
    {IDS_TASK_DOWNLOAD_RX_LIST, "Download Rx PGN Enable List"},
    {IDS_TASK_DOWNLOAD_TX_LIST, "Download Tx PGN Enable List"},
    {IDS_TASK_ENABLE_RX_PGN, "Enable Rx PGN"},
    {IDS_TASK_DISABLE_RX_PGN, "Disable Rx PGN"},
    {IDS_TASK_ENABLE_TX_PGN, "Enable Tx PGN"},
    {IDS_TASK_DISABLE_TX_PGN, "Disable Tx PGN"},
    {IDS_TASK_DEFAULT_RX_LIST, "Default Rx PGN Enable List"},
    {IDS_TASK_DEFAULT_TX_LIST, "Default Tx PGN Enable List"},
    {IDS_TASK_CLEAR_TX_LIST, "Clear Tx PGN Enable List"},
    {IDS_TASK_CLEAR_RX_LIST, "Clear Rx PGN Enable List"},
    {IDS_TASK_ACTIVATE_LISTS, "Activate PGN Enable Lists"},
    {IDS_TASK_COMMIT_LISTS, "Commit PGN Enable Lists"},
    {IDS_TASK_GET_LISTS_PARAMS, "Get Lists Params"},
    {IDS_TASK_GET_PORT_BAUD, "Get Port Baudrate"},
    {IDS_TASK_SET_PORT_BAUD, "Set Port Baudrate"},
    {IDS_TASK_GET_HARDWARE_BAUD, "Get Hardware Baudrate"},
    {IDS_TASK_SET_HARDWARE_BAUD, "Set Hardware Baudrate"},
    {IDS_TASK_GET_PORT_PCODE, "Get Port P Code"},
    {IDS_TASK_SET_PORT_PCODE, "Set Port P Code"},
    {IDS_TASK_CHANGE_DEVICE_INSTANCE, "Change Device Instance"},
    {IDS_TASK_CHANGE_SYSTEM_INSTANCE, "Change System Instance"},
};

// std::lower_bound below assumes ascending ids, so a row added out of order stops the build here
// instead of making lookups quietly miss.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const StringRow& a, const StringRow& b) { return a.id < b.id; }));

}  // namespace

std::string_view LoadResourceString(uint32_t id)
{
    // lower_bound returns the first row whose id is not below the key; for id 140 that is the
    // IDS_TASK_UPDATE_CONFIG_INFO row.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const StringRow& row, uint32_t key) { return row.id < key; });
    // An id above 164 yields the end iterator, and one below 134 (0, say) lands on the 134 row,
    // whose id differs; both cases give an empty view.
    return it != std::end(kStrings) && it->id == id ? it->text : std::string_view{};
}
