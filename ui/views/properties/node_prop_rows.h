// The node property list's fixed rows: their labels, the values shown for one node of the bus
// model, and the four values a user can edit, with what each edit may hold and what it submits.
// Texts are Windows-1252, as the bus model holds them.
#pragma once

#include "link/commands/command.h"
#include "link/model/n2k_device_records.h"
#include "protocol/lib_n2k.h"
#include "protocol/n2k_name_table.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui::properties {

enum NodePropRow : int {
    kSourceAddressRow = 0,
    kIndustryGroupRow = 1,
    kSystemInstanceRow = 2,
    kDeviceClassRow = 3,
    kDeviceFunctionRow = 4,
    kDeviceInstanceRow = 5,
    kManufacturerRow = 6,
    kUniqueIdRow = 7,
    kDatabaseVersionRow = 9,
    kCertificationLevelRow = 10,
    kLoadEquivalencyRow = 11,
    kProductIdRow = 12,
    kModelIdRow = 13,
    kSoftwareIdRow = 14,
    kHardwareIdRow = 15,
    kSerialIdRow = 16,
    kInstallation1Row = 18,
    kInstallation2Row = 19,
    kManufacturerInformationRow = 20,
    kTotalNetworkLENRow = 22,
};
inline constexpr int kNodePropRowCount = 23;

using NodePropValues = std::array<std::string, kNodePropRowCount>;

// The label of a row; empty for rows 8, 17 and 21 and for a row outside the list.
std::string_view NodePropLabel(int row);

// Every row's value for the node at `address`; the spacer rows stay empty. The last row totals the
// load of every node of `nodes`.
NodePropValues NodePropertyValues(uint8_t address, const sNodeInformation& node, const NodeTable& nodes,
                                  const CN2KNameTable& table, const VexLib::ILibN2K& library);
// "%d mA (from %d %s)": the sum of every node's LEN times 50, the number of nodes, "device" or
// "devices".
std::string TotalNetworkLENText(const NodeTable& nodes);

// Rows 2, 5, 18 and 19: the system instance, the device instance and the two installation
// descriptions.
bool IsEditableRow(int row);
// The most an editable row's value may be: 12 for the system instance, 252 for the device instance,
// and for the descriptions the most bytes, 70. 0 for any other row.
unsigned EditLimit(int row);
// Whether the row's field can hold the text (Windows-1252): for the instances, decimal digits only
// whose value (0 for no digits) is within the limit; for the descriptions, at most 70 printable
// ASCII characters (0x20 to 0x7E), since the field is sent as ASCII and a device's text reads back
// only up to its first byte above 127.
bool IsValidEditText(int row, std::string_view text);
// Whether an editor of the row takes the text as it is typed: for the instances, any run of decimal
// digits, none included, so a user can clear the field to type anew and a value above the limit
// stays as typed until Enter refuses it; for the descriptions, what the field can hold.
bool EditorTakes(int row, std::string_view text);
// Whether the text, taken by an instance row's editor, is a value above the row's limit: Enter
// then says the range and sends nothing.
bool IsAboveEditLimit(int row, std::string_view text);
// The instance a text of decimal digits stands for, no digits counting as 0; empty for any other
// character or a value above `limit`, however many digits it has.
std::optional<uint8_t> ParseInstanceText(std::string_view text, unsigned limit);

// Whether a device at the address can be sent an edit: 254 (no address) and 255 (every device) cannot.
bool CanTakeEdits(uint8_t address);
// What Enter in a row's editor submits to the device at `target`, in order: the instance change
// (logged), or the description (not logged) followed, for a device other than the gateway itself,
// by the request that reads its configuration back (not logged). Nothing for a text the row cannot
// hold, for an empty instance (an emptied field is no value), or for the addresses 254 and 255,
// which no device holds.
struct EditRequest {
    std::unique_ptr<Command> command;
    bool logged = false;
};
std::vector<EditRequest> RequestsForEdit(int row, std::string_view text, uint8_t target, uint8_t gatewayAddress);

}  // namespace ui::properties
