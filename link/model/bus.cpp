/*
 * Keeps the table of devices on the NMEA 2000 bus, keyed by source address, from the messages and
 * gateway replies that CDevice re-fires. The constructor routes four PGNs to handlers through
 * pgnHandlers and subscribes to the device's events. Each handler parses its data and hands it to
 * ProcessAddressClaim, SetProductInformation or SetConfigurationInformation. Address claims add,
 * update or replace entries, and a device that moves or is pushed out keeps its stored information
 * through m_pushedOut and TakeKnownDevice. Subscribers run while the table changes, so several
 * steps look an entry up again after firing.
 */
#include "link/model/bus.h"

#include "protocol/field_value.h"
#include "protocol/n2k_tables.h"
#include "protocol/value_format.h"

#include <boost/bind/bind.hpp>

#include <algorithm>
#include <string>

using namespace boost::placeholders;

namespace {

constexpr uint8_t kGroupFunctionAcknowledge = 2;
constexpr uint8_t kNullAddress = 254;    // cannot claim
constexpr uint8_t kGlobalAddress = 255;
// Devices pushed out of their address that are remembered at once; the oldest is forgotten first.
constexpr std::size_t kMaxPushedOut = 252;

// Keeps only what comes before the first zero byte: A, B, zero, C becomes AB, and a text without a
// zero comes back whole.
std::string CutAtZero(std::string text)
{
    if (const auto zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

}  // namespace

bool IsSameDevice(const sCANName& a, const sCANName& b)
{
    return a.uniqueNumber == b.uniqueNumber && a.manufacturerCode == b.manufacturerCode &&
           a.deviceFunction == b.deviceFunction && a.deviceClass == b.deviceClass &&
           a.industryGroup == b.industryGroup;
}

bool ParseProductInformation(const uint8_t* data, std::size_t length, sProductInformation& info)
{
    // The output is reset first, so skipped or short fields keep defaults rather than values from
    // an earlier message.
    info = sProductInformation{};
    const PGNDef_s* def = FindPGNDef(kPGNProductInformation);
    if (def == nullptr || def->fields == nullptr)
        return false;
    for (uint32_t i = 0; i < def->fieldCount; ++i) {
        const N2KFieldDef_s& field = def->fields[i];
        const DataDictEntry_s& dd = DataDictionary[field.ddRow];
        // Fields without a fixed bit position are skipped.
        if (field.bitOffset < 0)
            continue;
        const auto bitOffset = static_cast<unsigned>(field.bitOffset);
        if (IsIntegerKind(dd.basicKind)) {
            FieldValue v;
            ExtractBytes(v, &dd, data, length, field.byteSize, bitOffset);
            if (v.status != FS_VALID)
                continue;
            // Fields are matched by position in the definition: 0, 1, 6 and 7 are the numbers and
            // 2 to 5 the texts. A value whose status is not FS_VALID leaves the default in place.
            switch (i) {
            case 0: info.nmea2000DatabaseVersion = static_cast<uint16_t>(v.value); break;
            case 1: info.productCode = static_cast<uint16_t>(v.value); break;
            case 6: info.certificationLevel = static_cast<uint8_t>(v.value); break;
            case 7: info.loadEquivalency = static_cast<uint8_t>(v.value); break;
            default: break;
            }
        } else if (dd.basicKind == kKindFixedText) {
            // Texts start on whole bytes and are clipped to the data. A 32-byte field at bit 64 of
            // 20 bytes of data gives start 8 and count 12; a field starting past the end stays
            // empty.
            const std::size_t start = bitOffset / 8;
            std::string text;
            if (start < length) {
                const std::size_t count = std::min<std::size_t>(field.byteSize, length - start);
                text = CutAtZero(AsciiFieldText(data + start, static_cast<unsigned>(count)));
            }
            switch (i) {
            case 2: info.modelId = std::move(text); break;
            case 3: info.softwareVersionCode = std::move(text); break;
            case 4: info.modelVersion = std::move(text); break;
            case 5: info.modelSerialCode = std::move(text); break;
            default: break;
            }
        }
    }
    return true;
}

bool ParseConfigurationInformation(const uint8_t* data, std::size_t length, sConfigurationInformation& info)
{
    info = sConfigurationInformation{};
    const PGNDef_s* def = FindPGNDef(kPGNConfigurationInformation);
    if (def == nullptr || def->fields == nullptr)
        return false;
    // p is the byte offset of the next text; fields of other kinds are skipped without moving it.
    std::size_t p = 0;
    for (uint32_t i = 0; i < def->fieldCount; ++i) {
        if (DataDictionary[def->fields[i].ddRow].basicKind != kKindLengthPrefixedText)
            continue;
        if (p + 2 > length)
            break;
        const std::size_t fieldLength = data[p];
        // A length counts its own byte and the control byte, so 2 is an empty text. For the bytes
        // 5 and 1 followed by three characters, the text is those three characters and p advances
        // by 5.
        if (fieldLength < 2 || p + fieldLength > length)
            break;
        std::string text;
        // A control byte other than 1 still marks the slot present and advances p, but leaves the
        // text empty.
        if (data[p + 1] == 1)
            text = AsciiFieldText(data + p + 2, static_cast<unsigned>(fieldLength - 2));
        // Only the first three fields of the definition have slots; later texts are walked over
        // but not kept.
        if (i <= 2) {
            info.present[i] = 1;
            SetConfigurationText(info, static_cast<int>(i), text);
        }
        p += fieldLength;
    }
    return true;
}

CBus::CBus(CDevice* d)
    : device(d)
{
    // Each handler checks the PGN again, so it does nothing if it is called with another message.
    pgnHandlers[kPGNAddressClaim] = boost::bind(&CBus::OnISOAddressClaim, this, _1);
    pgnHandlers[kPGNProductInformation] = boost::bind(&CBus::OnProductInformation, this, _1);
    pgnHandlers[kPGNConfigurationInformation] = boost::bind(&CBus::OnConfigurationInformation, this, _1);
    pgnHandlers[kPGNGroupFunction] = boost::bind(&CBus::OnGroupFunction, this, _1);
    m_connections.Connect(device->N2KMessageReceived, boost::bind(&CBus::OnN2KMessage, this, _1));
    m_connections.Connect(device->CANNameReceived, boost::bind(&CBus::OnGatewayCANName, this, _1));
    m_connections.Connect(device->ProductInformationReceived, boost::bind(&CBus::OnGatewayProductInformation, this, _1));
    m_connections.Connect(device->ConfigurationInformationReceived, boost::bind(&CBus::OnGatewayConfigurationInformation, this, _1));
    m_connections.Connect(device->m_portEvents.Closed, boost::bind(&CBus::OnPortClosed, this));
}

CBus::~CBus() = default;

const sNodeInformation* CBus::FindNode(uint8_t address) const
{
    const auto it = nodes.find(address);
    return it == nodes.end() ? nullptr : &it->second;
}

void CBus::ForgetNodes()
{
    // Erasing from nodes while iterating it would invalidate the iterator, so the keys are
    // collected before any removal.
    std::vector<uint8_t> addresses;
    for (const auto& [address, node] : nodes)
        addresses.push_back(address);
    // A subscriber may change the table while a removal is told.
    for (const uint8_t address : addresses) {
        if (!nodes.contains(address))
            continue;
        // Fired before the erase, so subscribers can still read the entry through FindNode.
        NodeRemoved.Fire(address);
        nodes.erase(address);
    }
}

int CBus::OnN2KMessage(N2KMsg_s& message)
{
    const auto it = pgnHandlers.find(message.pgn);
    if (it != pgnHandlers.end())
        it->second(message);
    return 0;
}

int CBus::OnPortClosed()
{
    // The table is cleared without NodeRemoved, and m_pushedOut is emptied as well.
    nodes.clear();
    m_pushedOut.clear();
    return 0;
}

int CBus::OnGatewayCANName(sCANName& name)
{
    // The gateway's NAME goes in at its current address, 254 while it has none. If the NAME is
    // reported again at a new address, TakeKnownDevice moves the old entry there along with its
    // information.
    ProcessAddressClaim(device->m_address, name);
    return 0;
}

int CBus::OnGatewayProductInformation(sProductInformation& info)
{
    SetProductInformation(device->m_address, info);
    return 0;
}

int CBus::OnGatewayConfigurationInformation(sConfigurationInformation& info)
{
    SetConfigurationInformation(device->m_address, info);
    return 0;
}

int CBus::OnISOAddressClaim(N2KMsg_s& message)
{
    if (message.pgn != kPGNAddressClaim)
        return 0;
    // 254 is where a device that cannot claim sends from, and where the gateway's own entry stays
    // while it has no address.
    sCANName name;
    // Claims from 254 or 255, and NAMEs that DecodeCANName rejects, are ignored.
    if (message.source < kNullAddress && DecodeCANName(message.data, N2KReadableLength(message.length), name))
        ProcessAddressClaim(message.source, name);
    return 0;
}

int CBus::OnProductInformation(N2KMsg_s& message)
{
    if (message.pgn != kPGNProductInformation)
        return 0;
    sProductInformation info;
    if (ParseProductInformation(message.data, N2KReadableLength(message.length), info))
        SetProductInformation(message.source, info);
    return 0;
}

int CBus::OnConfigurationInformation(N2KMsg_s& message)
{
    if (message.pgn != kPGNConfigurationInformation)
        return 0;
    sConfigurationInformation info;
    if (ParseConfigurationInformation(message.data, N2KReadableLength(message.length), info))
        SetConfigurationInformation(message.source, info);
    return 0;
}

int CBus::OnGroupFunction(N2KMsg_s& message)
{
    // Seven bytes are read: the function code, a three-byte PGN, a byte that must be 0, the
    // parameter count, and a byte whose low nibble is taken as the first parameter's error.
    if (message.pgn != kPGNGroupFunction || N2KReadableLength(message.length) < 7)
        return 0;
    const uint8_t* d = message.data;
    if (d[0] != kGroupFunctionAcknowledge || d[4] != 0)
        return 0;
    // The PGN is little-endian in bytes 1 to 3, so 0x10, 0x20, 0x01 give 0x012010.
    const uint32_t pgn = d[1] | (d[2] << 8) | (d[3] << 16);
    const uint8_t parameters = d[5];
    const uint8_t firstError = d[6] & 0x0F;
    // The device-instance case needs all of byte 6 to be zero, not just its low nibble: 0x10
    // passes the other two checks but not this one.
    if (pgn == kPGNAddressClaim && parameters == 2 && d[6] == 0)
        DeviceInstanceAcknowledged.Fire();
    else if (pgn == kPGNAddressClaim && parameters == 1 && firstError == 0)
        SystemInstanceAcknowledged.Fire();
    else if (pgn == kPGNConfigurationInformation && parameters == 1 && firstError == 0)
        InstallationDescriptionAcknowledged.Fire();
    return 0;
}

void CBus::ProcessAddressClaim(uint8_t address, sCANName& name)
{
    // 255 addresses every device, so it never names a single entry.
    if (address == kGlobalAddress)
        return;
    const auto it = nodes.find(address);
    // The address is free. AddNode may still pull in the device's information from another address
    // or from m_pushedOut.
    if (it == nodes.end()) {
        AddNode(address, name);
        AddressClaimed.Fire(address, name);
        return;
    }
    sNodeInformation& node = it->second;
    // The same device reclaims its own address, so only instance changes are applied and reported,
    // with no NodeRemoved or AddressClaimed. A device at 35 reclaiming with device instance 3
    // instead of 0 fires only DeviceInstanceChanged(35).
    if (node.nameValid != 0 && IsSameDevice(node.name, name)) {
        if (DeviceInstance(node.name) != DeviceInstance(name)) {
            node.name.deviceInstanceLower = name.deviceInstanceLower;
            node.name.deviceInstanceUpper = name.deviceInstanceUpper;
            DeviceInstanceChanged.Fire(address);
        }
        // A subscriber may have emptied the table.
        const auto again = nodes.find(address);
        if (again != nodes.end() && again->second.name.systemInstance != name.systemInstance) {
            again->second.name.systemInstance = name.systemInstance;
            SystemInstanceChanged.Fire(address);
        }
        return;
    }
    if (node.nameValid != 0) {
        // Any older copy of the same device is dropped first, so each device appears once with the
        // newest last. Past 252 entries, the front one, the oldest, is removed.
        std::erase_if(m_pushedOut, [&](const sNodeInformation& n) { return IsSameDevice(n.name, node.name); });
        m_pushedOut.push_back(node);
        if (m_pushedOut.size() > kMaxPushedOut)
            m_pushedOut.erase(m_pushedOut.begin());
    }
    // Another device takes the address: the old entry is reported removed while still present,
    // then AddNode overwrites nodes[address].
    NodeRemoved.Fire(address);
    AddNode(address, name);
    AddressClaimed.Fire(address, name);
}

sNodeInformation CBus::TakeKnownDevice(const sCANName& name)
{
    const auto same = [&](const sNodeInformation& n) { return n.nameValid != 0 && IsSameDevice(n.name, name); };
    sNodeInformation known;
    // Both places are searched. An entry still in nodes overrides a pushed-out copy, and the copy
    // is removed either way.
    if (const auto pushed = std::find_if(m_pushedOut.begin(), m_pushedOut.end(), same); pushed != m_pushedOut.end()) {
        known = *pushed;
        m_pushedOut.erase(pushed);
    }
    const auto moved = std::find_if(nodes.begin(), nodes.end(), [&](const auto& entry) { return same(entry.second); });
    if (moved != nodes.end()) {
        const uint8_t oldAddress = moved->first;
        known = moved->second;
        // Fired while the entry still exists, as in ForgetNodes.
        NodeRemoved.Fire(oldAddress);
        nodes.erase(oldAddress);
    }
    return known;
}

void CBus::AddNode(uint8_t address, sCANName& name)
{
    sNodeInformation node = TakeKnownDevice(name);
    // The stored name is replaced by the claim's, instances included, while the product and
    // configuration from TakeKnownDevice stay.
    node.nameValid = 1;
    node.name = name;
    nodes[address] = std::move(node);
    NodeAdded.Fire(address);
}

void CBus::SetProductInformation(uint8_t address, sProductInformation& info)
{
    if (const auto it = nodes.find(address); it != nodes.end()) {
        it->second.product = info;
        it->second.productValid = 1;
    }
    // Fired even without an entry, so replies about an address not yet claimed still reach
    // subscribers.
    ProductInformationReceived.Fire(address, info);
}

void CBus::SetConfigurationInformation(uint8_t address, sConfigurationInformation& info)
{
    if (const auto it = nodes.find(address); it != nodes.end()) {
        sConfigurationInformation& stored = it->second.configuration;
        // Only flagged slots are merged. If an entry holds all three texts and info has only
        // present[1] set, only the second text is replaced. configurationValid is set even when no
        // flag is present.
        for (int i = 0; i < 3; ++i) {
            if (info.present[i] == 0)
                continue;
            SetConfigurationText(stored, i, ConfigurationText(info, i));
            stored.present[i] = 1;
        }
        it->second.configurationValid = 1;
    }
    ConfigurationInformationReceived.Fire(address, info);
}
