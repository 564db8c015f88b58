/*
 * Implements the simulated gateway's answers to protocol commands. Handle checks the stream and
 * the command, reads the arguments and either answers from the settings and lists or passes to a
 * Set helper that validates and changes state. The model keeps an edited receive list (m_rx) and a
 * separate active one (m_activeRx) that Receives filters by; most commands touch only the edited
 * list, and only ActivatePGNEnableLists or a receive-list default also sets the active one. Every
 * reply goes through Header and so carries the model's stream, device id and model id. The P-code
 * has a stored value and a value in force, which differ only after a temporary setting.
 */
#include "tools/simulator/gateway_model.h"

#include "comms/core/byte_io.h"
#include "zcomms_errors.h"
#include "zcomms_records.h"

#include <algorithm>
#include <array>

namespace sim {

namespace {

using gateway::Command;

// Ordered by code: index i is the rate of code kFirstBaudCode + i, so code 5 maps to index 3,
// 38400.
constexpr std::array<uint32_t, 7> kBaudRates = {4800, 9600, 19200, 38400, 57600, 115200, 230400};
constexpr uint8_t kFirstBaudCode = 2;
// The first byte of every baud-code list.
constexpr uint8_t kBaudListTag = 5;
// The P-code setting that lasts only until the gateway restarts.
constexpr uint8_t kTemporaryPCode = 2;

// PGNs in this list count against the kRxProtocolMax pool in SetRxPgn and are always part of the
// default receive list.
constexpr std::array<uint32_t, 7> kProtocolPgns = {59392, 59904, 60928, 61184, 126208, 126464, 126720};
// Ordinary PGNs the default receive list adds to the protocol ones, giving 20 entries in all.
constexpr std::array<uint32_t, 13> kDefaultRxPgns = {126992, 126996, 126998, 127250, 127251, 127488, 127489,
                                                    128259, 128267, 129025, 129026, 129029, 130306};
// Each default transmit entry gets word1 0 and its PGN's table priority as word2.
constexpr std::array<uint32_t, 7> kDefaultTxPgns = {59392, 59904, 60928, 126208, 126464, 126996, 126998};

}  // namespace

// Codes outside 2 to 8 give 0; for example, code 9 is not below kFirstBaudCode + 7 and yields 0.
uint32_t BaudOfCode(uint8_t code)
{
    return code >= kFirstBaudCode && code < kFirstBaudCode + kBaudRates.size() ? kBaudRates[code - kFirstBaudCode] : 0;
}

// The inverse of BaudOfCode; a rate not in the table, such as 14400, gives 0, which BaudOfCode
// also treats as no rate.
uint8_t CodeOfBaud(uint32_t baud)
{
    const auto it = std::find(kBaudRates.begin(), kBaudRates.end(), baud);
    return it == kBaudRates.end() ? 0 : static_cast<uint8_t>(kFirstBaudCode + (it - kBaudRates.begin()));
}

bool IsProtocolPgn(uint32_t pgn)
{
    return std::find(kProtocolPgns.begin(), kProtocolPgns.end(), pgn) != kProtocolPgns.end();
}

// Every entry gets the exact mask, so by default each entry matches only its own PGN in Receives.
GatewayModel::RxList GatewayModel::DefaultRxList()
{
    RxList list;
    for (uint32_t pgn : kProtocolPgns)
        list.emplace(pgn, kExactPgnMask);
    for (uint32_t pgn : kDefaultRxPgns)
        list.emplace(pgn, kExactPgnMask);
    return list;
}

// TablePriority supplies each second word, the same value SetTxPgn substitutes when the program
// sends kDefaultWord.
GatewayModel::TxList GatewayModel::DefaultTxList()
{
    TxList list;
    for (uint32_t pgn : kDefaultTxPgns)
        list.emplace(pgn, std::make_pair(0u, static_cast<uint32_t>(TablePriority(pgn))));
    return list;
}

// Both receive lists start equal to the default, and the P-code in force starts as the stored one.
GatewayModel::GatewayModel(GatewaySettings settings)
    : m_settings(std::move(settings)), m_rx(DefaultRxList()), m_activeRx(m_rx), m_tx(DefaultTxList()),
      m_activePCode(m_settings.pcode)
{
}

gateway::ReplyHeader GatewayModel::Header(uint16_t id, int32_t error) const
{
    return {id, Stream(), error, m_settings.deviceId, m_settings.modelId};
}

GatewayModel::Answer GatewayModel::Reply(uint16_t id, std::vector<uint8_t> payload) const
{
    return {gateway::EncodeReply(Header(id), payload)};
}

// A refusal is a header carrying the error code with no payload.
GatewayModel::Answer GatewayModel::Refuse(uint16_t id, int32_t error) const
{
    return {gateway::EncodeReply(Header(id, error))};
}

std::vector<uint8_t> GatewayModel::StartupStatus() const
{
    return gateway::EncodeReply(Header(ZCOMMS_ID_STARTUP_STATUS));
}

std::vector<uint8_t> GatewayModel::SystemStatus(uint8_t busLoad) const
{
    return gateway::EncodeReply(Header(ZCOMMS_ID_SYSTEM_STATUS), gateway::reply::SystemStatus(busLoad));
}

// The filter reads the active list, so edits have no effect until they are activated.
bool GatewayModel::Receives(uint32_t pgn) const
{
    if (m_settings.mode != 1)
        return true;
    return std::any_of(m_activeRx.begin(), m_activeRx.end(), [pgn](const auto& entry) {
        // Mask bits above bit 25 are dropped, and both PGNs are shifted left by 8 to line up with
        // the mask; with kExactPgnMask (0x03FFFF00) all 18 PGN bits are compared, so 127250
        // matches only itself, while a mask with fewer bits lets one entry match several PGNs.
        const uint32_t mask = entry.second & 0x03FFFFFF;
        return ((pgn << 8) & mask) == ((entry.first << 8) & mask);
    });
}

// Fields 1 and 2 select the installation texts; any other value, 3 included, returns the
// manufacturer text.
std::string& GatewayModel::Text(uint8_t field)
{
    return field == 1 ? m_settings.config.installation1
                      : field == 2 ? m_settings.config.installation2 : m_settings.config.manufacturer;
}

std::vector<uint8_t> GatewayModel::PCodes() const
{
    // The program reads the third code: the P-code in force, so that it can see a temporary 2 hold.
    const std::array<uint8_t, 3> codes = {kBaudListTag, m_settings.pcode, m_activePCode};
    return gateway::reply::Codes(codes);
}

GatewayModel::Answer GatewayModel::Handle(const gateway::CommandFrame& command)
{
    // A frame for the other stream gets an empty reply, meaning the gateway stays silent.
    if (command.stream != Stream())
        return {};
    // An unknown code is negatively acknowledged, echoing at most ZCOMMS_ARRAY_DATA_CAPACITY bytes
    // of its arguments.
    if (!gateway::CommandName(command.code))
        return Reply(ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE,
                     gateway::reply::NegativeAcknowledge(command.code, command.args.first(std::min<size_t>(
                                                                           command.args.size(), ZCOMMS_ARRAY_DATA_CAPACITY))));
    const uint16_t id = gateway::ReplyIdFor(command);
    // Bad arguments are refused under the command's reply id, or negatively acknowledged when the
    // command has none.
    if (!gateway::CommandArgsValid(command))
        return id ? Refuse(id, ERR_COMMS_DATA_OUT_OF_RANGE)
                  : Reply(ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE, gateway::reply::NegativeAcknowledge(command.code, {}));

    // The reader takes fields from the front, so each case must read them in wire order.
    gateway::ByteReader args(command.args);
    switch (static_cast<Command>(command.code)) {
    case Command::GetOperatingMode:
        return Reply(id, gateway::reply::OperatingMode(m_settings.address, m_settings.mode));
    case Command::SetOperatingMode: {
        const uint16_t mode = args.U16();
        // Modes outside 1 to 4 are refused with the settings unchanged; on success the reply
        // echoes the address and the new mode.
        if (mode < 1 || mode > 4)
            return Refuse(id, ERR_COMMS_DATA_OUT_OF_RANGE);
        m_settings.mode = static_cast<uint8_t>(mode);
        return Reply(id, gateway::reply::OperatingMode(m_settings.address, m_settings.mode));
    }
    // Reports the edited list, which can differ from the active one.
    case Command::GetRxPGNList: {
        std::vector<gateway::reply::RxEntry> entries;
        for (const auto& [pgn, mask] : m_rx)
            entries.push_back({pgn, mask});
        return Reply(id, gateway::reply::RxPGNList(entries));
    }
    case Command::GetTxPGNList: {
        std::vector<gateway::reply::TxEntry> entries;
        for (const auto& [pgn, words] : m_tx)
            entries.push_back({pgn, words.first, words.second});
        return Reply(id, gateway::reply::TxPGNList(entries));
    }
    case Command::ClearRxPGNList:
        // Only the edited list is cleared; the active list keeps filtering until
        // ActivatePGNEnableLists.
        m_rx.clear();
        return Reply(id);
    case Command::ClearTxPGNList:
        m_tx.clear();
        return Reply(id);
    case Command::SetRxPGN: {
        const uint32_t pgn = args.U32();
        const uint8_t enable = args.U8();
        return SetRxPgn(pgn, enable, args.U32());
    }
    case Command::SetTxPGN: {
        // Each field is read into a local first because the evaluation order of function arguments
        // is unspecified; reading several inside one call could swap them.
        const uint32_t pgn = args.U32();
        const uint8_t enable = args.U8();
        const uint32_t word1 = args.U32();
        return SetTxPgn(pgn, enable, word1, args.U32());
    }
    case Command::GetRxPGN: {
        const uint32_t pgn = args.U32();
        const auto it = m_rx.find(pgn);
        return Reply(id, gateway::reply::RxPGN(pgn, it != m_rx.end(), it != m_rx.end() ? it->second : 0));
    }
    case Command::GetTxPGN: {
        const uint32_t pgn = args.U32();
        const auto it = m_tx.find(pgn);
        const bool present = it != m_tx.end();
        return Reply(id, gateway::reply::TxPGN(pgn, present, present ? it->second.first : 0,
                                               present ? it->second.second : 0));
    }
    // Copies the edited receive list into the one Receives uses; the transmit list has no active
    // copy.
    case Command::ActivatePGNEnableLists:
        m_activeRx = m_rx;
        return Reply(id);
    case Command::SetDefaultPGNEnableList:
        // Argument 0 resets both receive lists at once; any other value resets only the transmit
        // list.
        if (args.U8() == 0)
            m_rx = m_activeRx = DefaultRxList();
        else
            m_tx = DefaultTxList();
        return Reply(id);
    case Command::GetPGNEnableListParams: {
        // Counts the edited list as ordinary used, ordinary pool, protocol used, protocol pool;
        // the default 20 entries give 13, 48, 7, 7.
        const auto protocol = static_cast<uint16_t>(
            std::count_if(m_rx.begin(), m_rx.end(), [](const auto& e) { return IsProtocolPgn(e.first); }));
        const std::array<uint16_t, 4> rx = {static_cast<uint16_t>(m_rx.size() - protocol), kRxOrdinaryMax, protocol,
                                            kRxProtocolMax};
        const std::array<uint16_t, 2> tx = {static_cast<uint16_t>(m_tx.size()), kTxMax};
        return Reply(id, gateway::reply::PGNListParams(rx, tx));
    }
    case Command::CommitToEEPROM:
        // Only acknowledges; the model keeps no separate stored copy of its settings.
        return Reply(id);
    case Command::GetPortBaudCodes: {
        const std::array<uint8_t, 2> codes = {kBaudListTag, CodeOfBaud(m_settings.portBaud)};
        return Reply(id, gateway::reply::Codes(codes));
    }
    case Command::SetPortBaudCodes: {
        const uint32_t before = m_settings.portBaud;
        Answer answer = SetBaud(id, command.args, m_settings.portBaud);
        // newPortBaud is set only when the rate actually changed, so the caller switches the port
        // after this reply has gone out at the old rate.
        if (m_settings.portBaud != before)
            answer.newPortBaud = m_settings.portBaud;
        return answer;
    }
    case Command::GetHardwareBaudCodes: {
        const std::array<uint8_t, 2> codes = {kBaudListTag, CodeOfBaud(m_settings.hardwareBaud)};
        return Reply(id, gateway::reply::Codes(codes));
    }
    case Command::SetHardwareBaudCodes:
        // A hardware rate change needs no port switch, so the answer goes back unchanged.
        return SetBaud(id, command.args, m_settings.hardwareBaud);
    case Command::GetPortPCodes:
        return Reply(id, PCodes());
    case Command::SetPortPCodes:
        return SetPCode(command.args);
    case Command::GetProductInfo:
        return Reply(id, gateway::reply::Product(m_settings.product));
    case Command::GetCanConfig:
        return Reply(id, gateway::reply::CanConfig(EncodeName(m_settings.name), m_settings.address, true));
    case Command::SetCanConfig:
        return SetCanConfig(command.args);
    case Command::GetCanInfoField:
        // The first argument byte picks the text through Text, so any value other than 1 or 2
        // reads the manufacturer text.
        return Reply(id, gateway::reply::CanInfoText(Text(command.args[0])));
    case Command::SetCanInfoField:
        return SetCanInfo(command.args);
    }
    // Reached only for a code that CommandName accepts but no case handles.
    return Reply(ZCOMMS_ID_NEGATIVE_ACKNOWLEDGE, gateway::reply::NegativeAcknowledge(command.code, {}));
}

GatewayModel::Answer GatewayModel::SetRxPgn(uint32_t pgn, uint8_t enable, uint32_t mask)
{
    // The default word becomes the exact mask; disabling a PGN that is not listed still succeeds
    // and echoes the given mask as the one removed.
    if (mask == kDefaultWord)
        mask = kExactPgnMask;
    if (enable == 0) {
        const auto it = m_rx.find(pgn);
        const uint32_t removed = it != m_rx.end() ? it->second : mask;
        if (it != m_rx.end())
            m_rx.erase(it);
        return Reply(ZCOMMS_ID_RX_PGN, gateway::reply::RxPGN(pgn, 0, removed));
    }
    // Only a new PGN counts against its pool, so re-enabling a listed PGN just rewrites its mask;
    // with 48 ordinary entries a 49th ordinary PGN is refused, while a protocol PGN is judged
    // against its own count.
    if (!m_rx.contains(pgn)) {
        const bool protocol = IsProtocolPgn(pgn);
        const auto inPool = std::count_if(m_rx.begin(), m_rx.end(),
                                          [protocol](const auto& e) { return IsProtocolPgn(e.first) == protocol; });
        if (inPool >= (protocol ? kRxProtocolMax : kRxOrdinaryMax))
            return Refuse(ZCOMMS_ID_RX_PGN, ERR_COMMS_DATA_OUT_OF_RANGE);
    }
    m_rx[pgn] = mask;
    return Reply(ZCOMMS_ID_RX_PGN, gateway::reply::RxPGN(pgn, 1, mask));
}

GatewayModel::Answer GatewayModel::SetTxPgn(uint32_t pgn, uint8_t enable, uint32_t word1, uint32_t word2)
{
    // Default words become 0 and the table priority, matching DefaultTxList; disabling a missing
    // PGN echoes these normalised words.
    if (word1 == kDefaultWord)
        word1 = 0;
    if (word2 == kDefaultWord)
        word2 = TablePriority(pgn);
    if (enable == 0) {
        const auto it = m_tx.find(pgn);
        const auto removed = it != m_tx.end() ? it->second : std::make_pair(word1, word2);
        if (it != m_tx.end())
            m_tx.erase(it);
        return Reply(ZCOMMS_ID_TX_PGN, gateway::reply::TxPGN(pgn, 0, removed.first, removed.second));
    }
    // kTxMax limits only PGNs not yet listed; updating an existing entry always succeeds.
    if (!m_tx.contains(pgn) && m_tx.size() >= kTxMax)
        return Refuse(ZCOMMS_ID_TX_PGN, ERR_COMMS_DATA_OUT_OF_RANGE);
    m_tx[pgn] = {word1, word2};
    return Reply(ZCOMMS_ID_TX_PGN, gateway::reply::TxPGN(pgn, 1, word1, word2));
}

GatewayModel::Answer GatewayModel::SetBaud(uint16_t id, std::span<const uint8_t> args, uint32_t& rate)
{
    // args: count, then the codes: the list tag and the code of the rate.
    if (args.size() != 3 || args[0] != 2 || args[1] != kBaudListTag || BaudOfCode(args[2]) == 0)
        return Refuse(id, ERR_COMMS_DATA_OUT_OF_RANGE);
    // rate refers to a settings field, so this sets the port or hardware rate directly; args {2,
    // 5, 7} set 115200.
    rate = BaudOfCode(args[2]);
    const std::array<uint8_t, 2> codes = {kBaudListTag, args[2]};
    return Reply(id, gateway::reply::Codes(codes));
}

GatewayModel::Answer GatewayModel::SetPCode(std::span<const uint8_t> args)
{
    // args: count, then the codes, the setting in the second.
    if (args.size() < 3 || args[2] > kTemporaryPCode)
        return Refuse(ZCOMMS_ID_PORT_P_CODES, ERR_COMMS_DATA_OUT_OF_RANGE);
    // A temporary 2 changes only the value in force, so the stored P-code stays 0 or 1; after args
    // {2, 5, 2}, PCodes reports the old stored value and 2 as the active one.
    m_activePCode = args[2];
    if (args[2] != kTemporaryPCode)
        m_settings.pcode = args[2];
    return Reply(ZCOMMS_ID_PORT_P_CODES, PCodes());
}

GatewayModel::Answer GatewayModel::SetCanConfig(std::span<const uint8_t> args)
{
    const uint8_t address = args[0];
    const uint8_t systemInstance = args[1];
    const uint8_t deviceInstance = args[2];
    // Keeping the current address never counts as in use, and with no address check installed, any
    // other address passes.
    const bool addressInUse = address != m_settings.address && m_addressTaken && m_addressTaken(address);
    if (address > 251 || systemInstance > 15 || addressInUse)
        return Refuse(ZCOMMS_ID_CAN_CONFIG, ERR_COMMS_DATA_OUT_OF_RANGE);
    // claimAgain is set only when one of the three values changes, so writing back the same values
    // triggers no new claim.
    const bool changed = address != m_settings.address || systemInstance != m_settings.name.systemInstance ||
                         deviceInstance != m_settings.name.deviceInstance;
    m_settings.address = address;
    m_settings.name.systemInstance = systemInstance;
    m_settings.name.deviceInstance = deviceInstance;
    Answer answer = Reply(ZCOMMS_ID_CAN_CONFIG, gateway::reply::CanConfig(EncodeName(m_settings.name), address, true));
    answer.claimAgain = changed;
    return answer;
}

GatewayModel::Answer GatewayModel::SetCanInfo(std::span<const uint8_t> args)
{
    const uint8_t field = args[0];
    // Reply ids of the three fields are consecutive from ZCOMMS_ID_CAN_INFO_FIELD1, so field 2
    // answers with FIELD1 + 1.
    const uint16_t id = static_cast<uint16_t>(ZCOMMS_ID_CAN_INFO_FIELD1 + field - 1);
    // The manufacturer's text is the maker's to write.
    if (field == 3)
        return Refuse(id, ERR_COMMS_DATA_OUT_OF_RANGE);
    // args hold the field, the text length, then the characters from byte 2; the length byte says
    // how many characters are copied.
    Text(field).assign(reinterpret_cast<const char*>(args.data() + 2), args[1]);
    return Reply(id, gateway::reply::CanInfoText(Text(field)));
}

}  // namespace sim
