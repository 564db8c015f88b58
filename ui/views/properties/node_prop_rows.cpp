/*
 * Turns a node's name, product and configuration data into the 23 display texts of the property
 * list, and holds the rules for its four editable rows. IsEditableRow and EditLimit name those
 * rows and their limits. EditorTakes is what the editor accepts keystroke by keystroke,
 * IsValidEditText is what may be sent, and IsAboveEditLimit tells the two apart for instance rows.
 * RequestsForEdit turns a valid text into the requests to send, and builds none for a target that
 * CanTakeEdits refuses.
 */
#include "ui/views/properties/node_prop_rows.h"

#include "link/commands/n2k_requests.h"
#include "ui/common/device_names.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cstring>

namespace ui::properties {

namespace {

// The three empty entries are rows without a label.
constexpr std::array<std::string_view, kNodePropRowCount> kLabels = {
    "Source Address",
    "Industry Group",
    "System Instance",
    "Device Class",
    "Device Function",
    "Device Instance",
    "Manufacturer ID",
    "Unique ID",
    "",
    "N2K Database Version",
    "N2K Certification Level",
    "Load Equiv. Number",
    "Manu. Product ID",
    "Manu. Model ID",
    "Manu. Software ID",
    "Manu. Hardware ID",
    "Manu. Serial ID",
    "",
    "Installation Details 1",
    "Installation Details 2",
    "Manu. Information",
    "",
    "Total Network LEN",
};

constexpr unsigned kMaxSystemInstance = 12;
constexpr unsigned kMaxDeviceInstance = 252;
constexpr int kMilliampsPerLEN = 50;

std::string Number(unsigned value) { return std::to_string(value); }

std::string NameAndCode(const std::string& name, unsigned code)
{
    return (boost::format("%s (%u)") % name % code).str();
}

std::string ConfigurationValue(const sConfigurationInformation& info, int index)
{
    // A field whose present flag is zero shows as empty text.
    return info.present[index] != 0 ? std::string(ConfigurationText(info, index)) : std::string();
}

bool IsInstanceRow(int row) { return row == kSystemInstanceRow || row == kDeviceInstanceRow; }

bool IsPrintableAscii(char c) { return c >= ' ' && c <= '~'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view NodePropLabel(int row)
{
    return row >= 0 && row < kNodePropRowCount ? kLabels[static_cast<std::size_t>(row)] : std::string_view();
}

NodePropValues NodePropertyValues(uint8_t address, const sNodeInformation& node, const NodeTable& nodes,
                                  const CN2KNameTable& table, const VexLib::ILibN2K& library)
{
    const sCANName& name = node.name;
    const sProductInformation& product = node.product;
    const DeviceClassAndFunction names = DeviceNames(table, library, node);
    // Only the low 11 bits are kept. That masked value is both looked up for the name and shown in
    // brackets by NameAndCode.
    const uint16_t manufacturer = name.manufacturerCode & 0x7FF;

    NodePropValues values;
    values[kSourceAddressRow] = Number(address);
    values[kIndustryGroupRow] = Number(name.industryGroup);
    values[kSystemInstanceRow] = Number(name.systemInstance);
    values[kDeviceClassRow] = NameAndCode(names.className, name.deviceClass);
    values[kDeviceFunctionRow] = NameAndCode(names.functionName, name.deviceFunction);
    values[kDeviceInstanceRow] = Number(DeviceInstance(name));
    values[kManufacturerRow] = NameAndCode(library.GetManufacturerName(manufacturer), manufacturer);
    values[kUniqueIdRow] = Number(name.uniqueNumber);
    // The version is stored in thousandths, so 2100 shows as "2.100".
    const float version = static_cast<float>(product.nmea2000DatabaseVersion) / 1000.0f;
    values[kDatabaseVersionRow] = (boost::format("%.3f") % version).str();
    values[kCertificationLevelRow] = Number(product.certificationLevel);
    const int len = product.loadEquivalency;
    // One load equivalency number is 50 mA, so a value of 3 shows as "150 mA (3)".
    values[kLoadEquivalencyRow] = (boost::format("%d mA (%d)") % (len * kMilliampsPerLEN) % len).str();
    values[kProductIdRow] = Number(product.productCode);
    values[kModelIdRow] = product.modelId;
    values[kSoftwareIdRow] = product.softwareVersionCode;
    values[kHardwareIdRow] = product.modelVersion;
    values[kSerialIdRow] = product.modelSerialCode;
    values[kInstallation1Row] = ConfigurationValue(node.configuration, kInstallationDescription1);
    values[kInstallation2Row] = ConfigurationValue(node.configuration, kInstallationDescription2);
    values[kManufacturerInformationRow] = ConfigurationValue(node.configuration, kManufacturerInformation);
    values[kTotalNetworkLENRow] = TotalNetworkLENText(nodes);
    return values;
}

std::string TotalNetworkLENText(const NodeTable& nodes)
{
    int total = 0;
    // Two nodes with load equivalencies of 1 and 2 give "150 mA (from 2 devices)"; an empty table
    // gives "0 mA (from 0 devices)".
    for (const auto& [address, node] : nodes)
        total += node.product.loadEquivalency;
    const int count = static_cast<int>(nodes.size());
    return (boost::format("%d mA (from %d %s)") % (total * kMilliampsPerLEN) % count %
            (count == 1 ? "device" : "devices"))
        .str();
}

bool IsEditableRow(int row)
{
    return IsInstanceRow(row) || row == kInstallation1Row || row == kInstallation2Row;
}

unsigned EditLimit(int row)
{
    switch (row) {
    case kSystemInstanceRow: return kMaxSystemInstance;
    case kDeviceInstanceRow: return kMaxDeviceInstance;
    case kInstallation1Row:
    // For the text rows the limit is a length in characters; for the instance rows it is the
    // highest value allowed.
    case kInstallation2Row: return static_cast<unsigned>(kInstallationTextMax);
    default: return 0;
    }
}

bool IsValidEditText(int row, std::string_view text)
{
    // Empty text parses as 0 and so counts as valid here; RequestsForEdit then builds nothing for
    // it.
    if (IsInstanceRow(row))
        return ParseInstanceText(text, EditLimit(row)).has_value();
    if (IsEditableRow(row))
        return text.size() <= EditLimit(row) && std::all_of(text.begin(), text.end(), IsPrintableAscii);
    return false;
}

bool EditorTakes(int row, std::string_view text)
{
    // Accepts digits only, with no limit, so a number can be typed past the limit and refused on
    // Enter. For example, "300" in the device instance row is taken here but fails
    // ParseInstanceText, and IsAboveEditLimit reports it.
    if (IsInstanceRow(row))
        return std::all_of(text.begin(), text.end(), IsDigit);
    return IsValidEditText(row, text);
}

bool IsAboveEditLimit(int row, std::string_view text)
{
    return IsInstanceRow(row) && EditorTakes(row, text) && !ParseInstanceText(text, EditLimit(row));
}

std::optional<uint8_t> ParseInstanceText(std::string_view text, unsigned limit)
{
    // With a limit of 12, "999" runs 9, 13, 13 and is refused, while "012" runs 0, 1, 12 and gives
    // 12.
    unsigned value = 0;
    for (const char c : text) {
        if (!IsDigit(c))
            return std::nullopt;
        // Held just above the limit, so a long run of digits can neither wrap nor come back in range.
        value = std::min(value * 10 + static_cast<unsigned>(c - '0'), limit + 1);
    }
    // The 0xFF test covers a limit above 255, since such a value would not fit the uint8_t result.
    if (value > limit || value > 0xFF)
        return std::nullopt;
    return static_cast<uint8_t>(value);
}

bool CanTakeEdits(uint8_t address) { return address < 254; }

std::vector<EditRequest> RequestsForEdit(int row, std::string_view text, uint8_t target, uint8_t gatewayAddress)
{
    std::vector<EditRequest> requests;
    // Nothing is built for a refused target or text, so an empty vector means nothing to send.
    if (!CanTakeEdits(target) || !IsValidEditText(row, text))
        return requests;
    if (IsInstanceRow(row)) {
        if (text.empty())
            return requests;
        auto change = std::make_unique<CChangeInstanceRequest>(row == kSystemInstanceRow
                                                                   ? ChangeInstanceRequest_e::SystemInstance
                                                                   : ChangeInstanceRequest_e::DeviceInstance);
        change->m_destination = target;
        // IsValidEditText has already parsed this text, so the optional holds a value.
        change->m_value = *ParseInstanceText(text, EditLimit(row));
        requests.push_back({std::move(change), true});
        return requests;
    }
    auto details = std::make_unique<CInstallationDetailsRequest>(row == kInstallation1Row
                                                                     ? InstallationDetailsRequest_e::Details1
                                                                     : InstallationDetailsRequest_e::Details2);
    details->m_destination = target;
    // Copies exactly the text's bytes, at most kInstallationTextMax because IsValidEditText
    // checked the length. m_length carries the count, and no terminator is written.
    std::memcpy(details->m_text, text.data(), text.size());
    details->m_length = static_cast<int32_t>(text.size());
    requests.push_back({std::move(details), false});
    // For a node other than the gateway, a configuration information request is placed after the
    // change in the vector, to read the new text back.
    if (target != gatewayAddress) {
        auto readBack = std::make_unique<CN2KDataRequest>(N2KDataRequest_e::RequestConfigInfo);
        readBack->m_destination = target;
        requests.push_back({std::move(readBack), false});
    }
    return requests;
}

}  // namespace ui::properties
