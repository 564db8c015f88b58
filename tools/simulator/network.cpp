/*
 * Simulates the devices on an NMEA 2000 bus. Each device's streams produce periodic messages when
 * Advance reaches their due times, and Deliver routes what the gateway sends to one answer method
 * per kind of message. Answers and claims are not returned at once but are queued in m_pending by
 * due time; Advance merges them with the periodic messages and returns everything in time order.
 * FreeAddressFrom keeps addresses apart from each other and from the gateway's. Commands and Write
 * Fields change a device only when every parameter is accepted.
 */
#include "tools/simulator/network.h"

#include "comms/core/gateway_messages.h"
#include "protocol/n2k_field_place.h"
#include "protocol/n2k_group_function.h"

#include <algorithm>
#include <cstring>

namespace sim {

namespace {

constexpr uint32_t kAddressClaim = 60928;
constexpr uint32_t kProductInformation = 126996;
constexpr uint32_t kConfigurationInformation = 126998;
constexpr uint8_t kGlobal = 255;
// What the devices compose travels through the gateway whole.
static_assert(kN2KComposeCapacity == gateway::kN2KMaxData);
// The first answer leaves this long after the request; each further device a little later.
constexpr uint64_t kAnswerLatencyMs = 4;
constexpr uint64_t kAnswerSpacingMs = 3;
// A periodic stream that fell this many intervals behind skips ahead instead of catching up.
constexpr uint64_t kMaxBacklog = 5;
// Addresses a device may claim; 252 and above are reserved.
constexpr uint8_t kLastClaimableAddress = 251;

// An empty list counts as accepted, so a Command with no pairs is applied.
bool AllAccepted(const std::vector<uint8_t>& errors)
{
    return std::all_of(errors.begin(), errors.end(), [](uint8_t e) { return e == kAckOk; });
}

uint32_t Pgn24(const uint8_t* bytes)
{
    // The PGN takes three bytes, least significant first: 00 EE 00 gives 60928.
    return bytes[0] | (bytes[1] << 8) | (static_cast<uint32_t>(bytes[2]) << 16);
}

}  // namespace

Network::Network(std::vector<SimDevice> devices, const Vessel& vessel) : m_devices(std::move(devices)), m_vessel(vessel)
{
    // Staggers the first due times so that streams do not all fire together. Stream 2 of device 1
    // with a 100 ms interval is first due at 20 + (7 + 34) % 100 = 61 ms.
    for (size_t d = 0; d < m_devices.size(); ++d) {
        auto& streams = m_devices[d].streams;
        for (size_t s = 0; s < streams.size(); ++s)
            streams[s].nextDue = 20 + (d * 7 + s * 17) % streams[s].intervalMs;
    }
}

void Network::SetGatewayAddress(uint8_t address)
{
    m_gatewayAddress = address;
    // A device already on the gateway's address moves to the next free address above it, wrapping
    // from 251 to 0.
    for (size_t d = 0; d < m_devices.size(); ++d)
        if (m_devices[d].address == address)
            m_devices[d].address = FreeAddressFrom(address, d);
}

bool Network::AddressTaken(uint8_t address) const
{
    // Before SetGatewayAddress is called, m_gatewayAddress is -1, which matches no address.
    return address == m_gatewayAddress ||
           std::any_of(m_devices.begin(), m_devices.end(), [address](const SimDevice& d) { return d.address == address; });
}

uint8_t Network::FreeAddressFrom(uint8_t first, size_t except) const
{
    // Tries 252 candidates, starting at first and wrapping from 251 to 0, so first 251 tries 251,
    // 0, 1 and so on. The gateway's address and the addresses of every device except `except` are
    // skipped.
    for (unsigned offset = 0; offset <= kLastClaimableAddress; ++offset) {
        const auto candidate = static_cast<uint8_t>((first + offset) % (kLastClaimableAddress + 1));
        const bool reserved = candidate == m_gatewayAddress;
        bool used = false;
        for (size_t d = 0; d < m_devices.size(); ++d)
            used = used || (d != except && m_devices[d].address == candidate);
        if (!reserved && !used)
            return candidate;
    }
    return 254;  // cannot claim an address
}

N2KMsg_s Network::Make(const SimDevice& device, uint32_t pgn, const std::vector<uint8_t>& data, uint8_t destination,
                       uint64_t time) const
{
    N2KMsg_s msg{};
    msg.timeStamp = static_cast<uint32_t>(time);
    msg.pgn = pgn;
    // The priority comes from the PGN table. The destination is kept only for addressed PGNs and
    // is global for all others. Data longer than the gateway's maximum is cut, and the millisecond
    // time is narrowed to 32 bits.
    msg.priority = TablePriority(pgn);
    msg.source = device.address;
    msg.destination = gateway::IsAddressedPgn(pgn) ? destination : kGlobal;
    msg.length = static_cast<uint32_t>(std::min<size_t>(data.size(), gateway::kN2KMaxData));
    std::memcpy(msg.data, data.data(), msg.length);
    return msg;
}

N2KMsg_s Network::Claim(const SimDevice& device, uint64_t time) const
{
    const auto name = EncodeName(device.name);
    return Make(device, kAddressClaim, std::vector<uint8_t>(name.begin(), name.end()), kGlobal, time);
}

uint64_t Network::AnswerTime(size_t device, uint64_t now) const
{
    // Device 0 answers 4 ms after now and device 2 answers 10 ms after now, so answers from
    // several devices do not share a time.
    return now + kAnswerLatencyMs + kAnswerSpacingMs * device;
}

void Network::Schedule(uint64_t due, const N2KMsg_s& msg)
{
    // The multimap keeps messages with the same due time in the order they were scheduled.
    m_pending.emplace(due, msg);
}

void Network::ClaimAll(uint64_t now)
{
    for (size_t d = 0; d < m_devices.size(); ++d)
        Schedule(AnswerTime(d, now), Claim(m_devices[d], AnswerTime(d, now)));
}

void Network::Advance(uint64_t now, std::vector<N2KMsg_s>& out)
{
    std::vector<std::pair<uint64_t, N2KMsg_s>> due;
    for (SimDevice& device : m_devices) {
        for (TrafficStream& stream : device.streams) {
            // A stream that is five or more intervals behind moves nextDue forward by whole
            // intervals to the last due time at or before now, so only one message goes out for
            // it. With a 100 ms interval, nextDue 0 and now 750, nextDue becomes 700.
            if (now >= stream.nextDue + kMaxBacklog * stream.intervalMs)
                stream.nextDue += (now - stream.nextDue) / stream.intervalMs * stream.intervalMs;
            for (; stream.nextDue <= now; stream.nextDue += stream.intervalMs) {
                // The sequence id counts tenths of a second and wraps at 250: a due time of 25300
                // ms gives 253 % 250 = 3.
                const auto sid = static_cast<uint8_t>(stream.nextDue / 100 % 250);
                due.emplace_back(stream.nextDue, Make(device, stream.pgn, stream.Data(m_vessel, stream.nextDue, sid),
                                                      kGlobal, stream.nextDue));
            }
        }
    }
    // Answers due by now leave the queue; later ones wait for a later call.
    for (auto it = m_pending.begin(); it != m_pending.end() && it->first <= now; it = m_pending.erase(it))
        due.emplace_back(it->first, it->second);
    // The stable sort keeps messages with the same time in the order they were collected: periodic
    // messages device by device, then queued answers.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [time, msg] : due)
        out.push_back(msg);
}

void Network::Deliver(const N2KMsg_s& msg, uint64_t now)
{
    const bool groupFunction = msg.pgn == kN2KGroupFunctionPGN && msg.length >= 1;
    // For any other PGN the value of function is not used, because every branch below tests
    // groupFunction first.
    const auto function = groupFunction ? static_cast<N2KGroupFunction_e>(msg.data[0]) : N2KGroupFunction_e::Request;
    for (size_t d = 0; d < m_devices.size(); ++d) {
        const bool toThis = msg.destination == m_devices[d].address;
        // An ISO request to the global address reaches every device; group functions reach only
        // the device they are addressed to.
        if (msg.pgn == kN2KISORequestPGN && (toThis || msg.destination == kGlobal))
            AnswerRequest(d, msg, now);
        else if (groupFunction && toThis && function == N2KGroupFunction_e::Command)
            AnswerCommand(d, msg, now);
        else if (groupFunction && toThis && function == N2KGroupFunction_e::WriteFields)
            AnswerWriteFields(d, msg, now);
    }
}

void Network::AnswerRequest(size_t d, const N2KMsg_s& request, uint64_t now)
{
    // Fewer than three bytes cannot hold the requested PGN, so the request is ignored.
    if (request.length < 3)
        return;
    const SimDevice& device = m_devices[d];
    const uint32_t pgn = Pgn24(request.data);
    const uint64_t due = AnswerTime(d, now);
    if (pgn == kAddressClaim) {
        Schedule(due, Claim(device, due));
    } else if (pgn == kProductInformation) {
        Schedule(due, Make(device, pgn, ProductInfoData(device.product), kGlobal, due));
    } else if (pgn == kConfigurationInformation) {
        Schedule(due, Make(device, pgn, ConfigInfoData(device.config), kGlobal, due));
    } else {
        bool sent = false;
        // Every stream of the requested PGN answers, each with a sequence id of 0 and data as of
        // the answer's due time.
        for (const TrafficStream& stream : device.streams) {
            if (stream.pgn != pgn)
                continue;
            Schedule(due, Make(device, pgn, stream.Data(m_vessel, due, 0), kGlobal, due));
            sent = true;
        }
        // Only a request addressed to this device gets a refusal.
        if (!sent && request.destination == device.address) {
            const auto refusal = Built(ISONegativeAcknowledgment(pgn));
            Schedule(due, Make(device, kN2KISOAcknowledgmentPGN, refusal, request.source, due));
        }
    }
}

void Network::SendAcknowledge(size_t d, uint8_t requester, uint32_t pgn, uint8_t pgnError,
                              const std::vector<uint8_t>& errors, uint64_t due)
{
    Schedule(due, Make(m_devices[d], kN2KGroupFunctionPGN, Built(GroupFunctionAcknowledge(pgn, pgnError, errors)),
                       requester, due));
}

void Network::AnswerCommand(size_t d, const N2KMsg_s& command, uint64_t now)
{
    // Byte 0 holds the function, bytes 1 to 3 the PGN, byte 5 the number of pairs, and the pairs
    // start at byte 6; byte 4 is not read here.
    if (command.length < 6)
        return;
    SimDevice& device = m_devices[d];
    const uint32_t pgn = Pgn24(command.data + 1);
    const uint8_t pairs = command.data[5];
    const uint64_t due = AnswerTime(d, now);
    std::vector<uint8_t> errors;
    size_t pos = 6;

    if (pgn == kAddressClaim) {
        DeviceName name = device.name;
        for (uint8_t p = 0; p < pairs; ++p) {
            // If the pairs run out before their count, the whole Command is dropped without an
            // Acknowledge.
            if (pos + 2 > command.length)
                return;
            const uint8_t field = command.data[pos];
            const uint8_t value = command.data[pos + 1];
            pos += 2;
            uint8_t error = kAckOk;
            // The device instance is split: the lower field sets bits 0 to 2 (0 to 7) and the
            // upper field sets bits 3 to 7 (0 to 31). Lower 5 on instance 0x28 gives 0x2D. A value
            // too large for one of these three fields is out of range; any other field from 1 to
            // 10 is denied, and the rest are invalid.
            if (field == kN2KDeviceInstanceLowerField && value <= 7)
                name.deviceInstance = static_cast<uint8_t>((name.deviceInstance & ~7u) | value);
            else if (field == kN2KDeviceInstanceUpperField && value <= 31)
                name.deviceInstance = static_cast<uint8_t>((name.deviceInstance & 7u) | (value << 3));
            else if (field == kN2KSystemInstanceField && value <= 15)
                name.systemInstance = value;
            else if (field == kN2KDeviceInstanceLowerField || field == kN2KDeviceInstanceUpperField ||
                     field == kN2KSystemInstanceField)
                error = kAckOutOfRange;
            else
                error = field >= 1 && field <= 10 ? kAckAccessDenied : kAckInvalidField;
            errors.push_back(error);
        }
        const bool accepted = AllAccepted(errors);
        SendAcknowledge(d, command.source, pgn, 0, errors, due);
        // The NAME changes only if every pair was accepted; the device then claims again, with the
        // new NAME, 1 ms after its Acknowledge.
        if (accepted) {
            device.name = name;
            Schedule(due + 1, Claim(device, due + 1));
        }
        return;
    }

    if (pgn == kConfigurationInformation) {
        ConfigInfo config = device.config;
        for (uint8_t p = 0; p < pairs; ++p) {
            if (pos + 2 > command.length)
                return;
            const uint8_t field = command.data[pos];
            const uint8_t length = command.data[pos + 1];
            // The length byte counts itself, the encoding byte and the text, so a length of L
            // carries L - 2 characters. For fields 1 and 2, only encoding 1 with at most 70
            // characters is accepted.
            if (length < 2 || pos + 1 + length > command.length)
                return;
            const uint8_t encoding = command.data[pos + 2];
            std::string text(reinterpret_cast<const char*>(command.data + pos + 3), length - 2u);
            pos += 1 + length;
            uint8_t error = kAckOk;
            if ((field == 1 || field == 2) && (encoding != 1 || text.size() > 70))
                error = kAckOutOfRange;
            else if (field == 1)
                config.installation1 = std::move(text);
            else if (field == 2)
                config.installation2 = std::move(text);
            else
                error = field == 3 ? kAckAccessDenied : kAckInvalidField;
            errors.push_back(error);
        }
        const bool accepted = AllAccepted(errors);
        SendAcknowledge(d, command.source, pgn, 0, errors, due);
        if (accepted) {
            device.config = std::move(config);
            Schedule(due + 1, Make(device, pgn, ConfigInfoData(device.config), kGlobal, due + 1));
        }
        return;
    }

    // A PGN whose fields this device does not let anyone write.
    SendAcknowledge(d, command.source, pgn, 1, std::vector<uint8_t>(pairs, 0xF), due);
}

void Network::AnswerWriteFields(size_t d, const N2KMsg_s& command, uint64_t now)
{
    if (command.length < 7)
        return;
    SimDevice& device = m_devices[d];
    const uint32_t pgn = Pgn24(command.data + 1);
    const uint8_t selections = command.data[5];
    const uint8_t parameters = command.data[6];
    // The selection pairs and then the parameter pairs follow byte 6, each pair holding a field
    // number and a value in two bytes. Two selections and one parameter end at byte 7 + 2 × 3 =
    // 13.
    const size_t end = 7 + 2u * (selections + parameters);
    if (end > command.length)
        return;
    const uint64_t due = AnswerTime(d, now);

    // Each value takes one byte, so only fields of at most eight bits can be named; a field is
    // compared and written by its own bits, leaving its neighbours in the same byte alone.
    const auto place = [pgn](uint8_t field) {
        const auto found = FindFieldPlace(pgn, field);
        return found && found->bitCount <= 8 ? found : std::nullopt;
    };
    TrafficStream* chosen = nullptr;
    size_t chosenLength = 0;
    bool hasPgn = false;
    // The target is the first stream of the PGN whose current data matches every selection; with
    // no selections, the first stream of the PGN is taken.
    for (TrafficStream& stream : device.streams) {
        if (stream.pgn != pgn)
            continue;
        hasPgn = true;
        const std::vector<uint8_t> data = stream.Data(m_vessel, now, 0);
        bool matches = true;
        for (uint8_t s = 0; s < selections && matches; ++s) {
            const auto selected = place(command.data[7 + 2 * s]);
            matches = selected && ReadFieldBits(*selected, data.data(), data.size()) == command.data[8 + 2 * s];
        }
        if (matches) {
            chosen = &stream;
            chosenLength = data.size();
            break;
        }
    }
    // A device without this PGN refuses the PGN as a whole, with 0xF for each parameter.
    if (!hasPgn) {
        SendAcknowledge(d, command.source, pgn, 1, std::vector<uint8_t>(parameters, 0xF), due);
        return;
    }
    std::vector<uint8_t> errors;
    const size_t first = 7 + 2u * selections;
    for (uint8_t p = 0; p < parameters; ++p) {
        const auto written = place(command.data[first + 2 * p]);
        const uint8_t value = command.data[first + 2 * p + 1];
        // Parameters are still checked when no stream matched, and each is then out of range.
        // Otherwise a field needs a place of at most eight bits that lies inside the stream's
        // data, and its value must not exceed FieldMaximum.
        if (!chosen)
            errors.push_back(kAckOutOfRange);
        else if (!written || written->bitOffset + written->bitCount > chosenLength * 8)
            errors.push_back(kAckInvalidField);
        else
            errors.push_back(value > FieldMaximum(*written) ? kAckOutOfRange : kAckOk);
    }
    // Changes are made all or none, into the chosen stream's rewritten entries, indexed by field
    // number less one.
    if (chosen && AllAccepted(errors))
        for (uint8_t p = 0; p < parameters; ++p)
            chosen->rewritten[command.data[first + 2 * p] - 1u] = command.data[first + 2 * p + 1];
    SendAcknowledge(d, command.source, pgn, 0, errors, due);
}

std::string Network::StartConflict(uint64_t now)
{
    if (m_devices.size() < 2)
        return "no two devices to set against each other";
    // The last device takes the first device's address and claims it at now, before the conflict
    // is settled.
    const size_t intruder = m_devices.size() - 1;
    const size_t victim = 0;
    const uint8_t contested = m_devices[victim].address;
    const uint8_t from = m_devices[intruder].address;
    m_devices[intruder].address = contested;
    Schedule(now, Claim(m_devices[intruder], now));
    SettleConflict(intruder, victim, now);
    // If the intruder is still on the contested address after settling, it won, and the victim
    // lost.
    const size_t loser = m_devices[intruder].address == contested ? victim : intruder;
    return m_devices[intruder].label + " (address " + std::to_string(from) + ") claims address " +
           std::to_string(contested) + " of " + m_devices[victim].label + "; " + m_devices[loser].label +
           " loses and moves to " + std::to_string(m_devices[loser].address);
}

void Network::SettleConflict(size_t intruder, size_t victim, uint64_t now)
{
    // The lower NamePriority wins; on a tie the victim keeps its address.
    const bool intruderWins = NamePriority(m_devices[intruder].name) < NamePriority(m_devices[victim].name);
    const size_t winner = intruderWins ? intruder : victim;
    const size_t loser = intruderWins ? victim : intruder;
    const uint8_t contested = m_devices[winner].address;
    m_devices[loser].address = contested;  // still on it until it gives way
    // The winner claims again 5 ms later, and the loser claims, 10 ms later, the next free address
    // above the contested one; from 251 the search wraps to 0.
    Schedule(now + 5, Claim(m_devices[winner], now + 5));
    m_devices[loser].address = FreeAddressFrom(static_cast<uint8_t>(contested + 1), loser);
    Schedule(now + 10, Claim(m_devices[loser], now + 10));
}

}  // namespace sim
