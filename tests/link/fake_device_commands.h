// Binds a device's command delegates to a recorder: every call is written as text
// ("SetStream(0)", "SetPortBaudCodes(05 07)", "SetCanInfoField2(Helm1)"), every NMEA 2000 message
// written is kept whole, and each call returns the next status scripted for its name (0 once
// none is left).
#pragma once

#include "link/model/device.h"
#include "zcomms_messages.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tasktest {

// Writes each byte as two uppercase hex digits, with a single space before every byte but the
// first; {0x05, 0x0C} becomes "05 0C" and a zero count gives "". The 4-byte buffer fits " XX" plus
// the terminator.
inline std::string HexBytes(const unsigned char* bytes, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == 0 ? "%02X" : " %02X", bytes[i]);
        text += byte;
    }
    return text;
}

// Bind replaces each listed command delegate on the device with a lambda that captures this, so
// the fake must outlive any use of those delegates. calls and messages are public so tests can
// inspect them directly.
class FakeDeviceCommands {
public:
    void Bind(CDevice& d)
    {
        d.m_cmdSetStream = [this](stream_t s) { return Call("SetStream(" + std::to_string(s) + ")"); };
        d.m_cmdGetOperatingMode = [this] { return Call("GetOperatingMode()"); };
        d.m_cmdSetOperatingMode = [this](uint16_t m) { return Call("SetOperatingMode(" + std::to_string(m) + ")"); };
        d.m_cmdGetRxPGNList = [this] { return Call("GetRxPGNList()"); };
        d.m_cmdGetTxPGNList = [this] { return Call("GetTxPGNList()"); };
        d.m_cmdClearRxPGNList = [this] { return Call("ClearRxPGNList()"); };
        d.m_cmdClearTxPGNList = [this] { return Call("ClearTxPGNList()"); };
        d.m_cmdSetRxPGNEx = [this](uint32_t pgn, PGNEnable_e e, uint32_t mask) {
            // The enable value is cast so it prints as a number, giving text such as
            // "SetRxPGNEx(130306,1,7)".
            return Call("SetRxPGNEx(" + Join({pgn, static_cast<uint32_t>(e), mask}) + ")");
        };
        d.m_cmdSetTxPGNEx = [this](uint32_t pgn, PGNEnable_e e, uint32_t w1, uint32_t w2) {
            return Call("SetTxPGNEx(" + Join({pgn, static_cast<uint32_t>(e), w1, w2}) + ")");
        };
        d.m_cmdActivatePGNEnableLists = [this] { return Call("ActivatePGNEnableLists()"); };
        d.m_cmdCommitToEEPROM = [this] { return Call("CommitToEEPROM()"); };
        d.m_cmdGetRxPGN = [this](uint32_t pgn) { return Call("GetRxPGN(" + std::to_string(pgn) + ")"); };
        d.m_cmdGetTxPGN = [this](uint32_t pgn) { return Call("GetTxPGN(" + std::to_string(pgn) + ")"); };
        d.m_cmdSetPortBaudCodes = [this](int n, unsigned char* c) { return Call("SetPortBaudCodes(" + Codes(n, c) + ")"); };
        d.m_cmdSetHardwareBaudCodes = [this](int n, unsigned char* c) {
            return Call("SetHardwareBaudCodes(" + Codes(n, c) + ")");
        };
        d.m_cmdSetDefaultPGNEnableList = [this](PGNEnableList_e l) {
            return Call("SetDefaultPGNEnableList(" + std::to_string(l) + ")");
        };
        d.m_cmdGetParamsPGNEnableLists = [this] { return Call("GetParamsPGNEnableLists()"); };
        d.m_cmdGetPortBaudCodes = [this] { return Call("GetPortBaudCodes()"); };
        d.m_cmdGetHardwareBaudCodes = [this] { return Call("GetHardwareBaudCodes()"); };
        d.m_cmdGetPortPCodes = [this] { return Call("GetPortPCodes()"); };
        d.m_cmdSetPortPCodes = [this](int n, unsigned char* c) { return Call("SetPortPCodes(" + Codes(n, c) + ")"); };
        d.m_cmdGetProductInfoN2K = [this] { return Call("GetProductInfoN2K()"); };
        d.m_cmdGetCanInfoField1 = [this] { return Call("GetCanInfoField1()"); };
        d.m_cmdGetCanInfoField2 = [this] { return Call("GetCanInfoField2()"); };
        d.m_cmdGetCanInfoField3 = [this] { return Call("GetCanInfoField3()"); };
        d.m_cmdSetCanInfoField1 = [this](const char* t) { return Call("SetCanInfoField1(" + std::string(t) + ")"); };
        d.m_cmdSetCanInfoField2 = [this](const char* t) { return Call("SetCanInfoField2(" + std::string(t) + ")"); };
        d.m_cmdSetCanInfoField3 = [this](const char* t) { return Call("SetCanInfoField3(" + std::string(t) + ")"); };
        d.m_cmdGetCanConfig = [this] { return Call("GetCanConfig()"); };
        d.m_cmdSetCanConfig = [this](int a, int s, int i) {
            return Call("SetCanConfig(" + std::to_string(a) + "," + std::to_string(s) + "," + std::to_string(i) + ")");
        };
        d.m_cmdN2KWrite = [this](N2KMsg_s* m) {
            // The message is copied before Call runs, so it is kept even when the scripted status
            // is a failure.
            messages.push_back(*m);
            return Call("N2KWrite()");
        };
    }

    // The statuses the next calls of that name (the text before '(') return, in order.
    void Script(const std::string& name, std::deque<int> statuses) { m_script[name] = std::move(statuses); }

    // Hands back the calls recorded so far and leaves the list empty, so each check sees only the
    // calls made since the last take.
    std::vector<std::string> TakeCalls() { return std::exchange(calls, {}); }

    std::vector<std::string> calls;
    std::vector<N2KMsg_s> messages;

private:
    // Records the call, then looks up the text before '(' as the script key; "SetStream(0)" uses
    // the queue for "SetStream". A missing or exhausted queue yields 0. Otherwise the front status
    // is returned and removed, so {-1896, -1896} refuses twice and then succeeds.
    int Call(const std::string& call)
    {
        calls.push_back(call);
        auto it = m_script.find(call.substr(0, call.find('(')));
        if (it == m_script.end() || it->second.empty())
            return 0;
        const int status = it->second.front();
        it->second.pop_front();
        return status;
    }
    // Joins values with commas and no spaces: {130306, 1, 7, 9} gives "130306,1,7,9".
    static std::string Join(std::initializer_list<uint32_t> values)
    {
        std::string text;
        for (uint32_t v : values)
            text.append(text.empty() ? "" : ",").append(std::to_string(v));
        return text;
    }
    // A count of zero or less gives empty text, so the call is recorded as, for example,
    // "SetPortBaudCodes()", and HexBytes never reads the buffer.
    static std::string Codes(int count, const unsigned char* codes)
    {
        return count > 0 ? HexBytes(codes, static_cast<std::size_t>(count)) : std::string();
    }

    // Remaining scripted statuses per call name; Script replaces a name's queue rather than
    // appending to it.
    std::map<std::string, std::deque<int>> m_script;
};

}  // namespace tasktest
