// What the tests of the "Port Config" boxes share: the queued requests as the command log names
// them, a user's pick in a box, and gateway commands of the fake library that record what they send.
#pragma once

#include "link/commands/controller.h"
#include "link/commands/gateway_requests.h"
#include "resources/strings/string_table.h"
#include "tests/ui/support/fake_library.h"
#include "tests/ui/support/gateway_reports.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <string>
#include <vector>

namespace port_config_test {

// A queued request as the command log names it, with the value a setting request carries.
inline std::string Describe(const Command& command)
{
    std::string text(LoadResourceString(command.GetNameId()));
    if (const auto* baud = dynamic_cast<const CBaudRateRequest*>(&command);
        baud != nullptr &&
        (baud->m_code == BaudRateRequest_e::SetPortBaud || baud->m_code == BaudRateRequest_e::SetHardwareBaud))
        text.append(" ").append(std::to_string(baud->m_baudRate));
    if (const auto* pCode = dynamic_cast<const CPortPCodeRequest*>(&command);
        pCode != nullptr && pCode->m_code == PortPCodeRequest_e::SetPortPCode)
        text.append(" ").append(std::to_string(pCode->m_value));
    return text;
}

inline std::vector<std::string> Describe(const std::deque<std::unique_ptr<Command>>& queued)
{
    return ui_test::DescribeQueue(queued, [](const Command& command) { return Describe(command); });
}

// What a user's pick does: the item becomes the selection and the box reports it activated.
inline void Choose(QComboBox& box, int index)
{
    box.setCurrentIndex(index);
    emit box.activated(index);
}
inline void ChooseRate(QComboBox& box, int rate)
{
    const int index = box.findData(rate);
    ASSERT_GE(index, 0) << rate;
    Choose(box, index);
}

inline void Record(const std::string& call) { ui_test::FakeLibrary().calls.push_back(call); }
inline std::string Bytes(int length, const unsigned char* codes)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text.append(i ? " " : "").append(std::to_string(codes[i]));
    return text;
}
inline int Sent(int) { return 0; }
inline int SetPortBaudCodes(int, int length, const unsigned char* codes)
{
    Record("SetPortBaudCodes " + Bytes(length, codes));
    return 0;
}
inline int SetHardwareBaudCodes(int, int length, const unsigned char* codes)
{
    Record("SetHardwareBaudCodes " + Bytes(length, codes));
    return 0;
}
inline int SetPortPCodes(int, int length, const unsigned char* codes)
{
    Record("SetPortPCodes " + Bytes(length, codes));
    return 0;
}

inline void FillGatewayCommands(CDllLoadZComms& library)
{
    for (ZCommsExportIndex index :
         {ZCOMMS_INDEX_ZCommsCommand_GetRxPGNList, ZCOMMS_INDEX_ZCommsCommand_GetTxPGNList,
          ZCOMMS_INDEX_ZCommsCommand_GetParamsPGNEnableLists, ZCOMMS_INDEX_ZCommsCommand_GetPortPCodes,
          ZCOMMS_INDEX_ZCommsCommand_GetPortBaudCodes, ZCOMMS_INDEX_ZCommsCommand_GetHardwareBaudCodes})
        library.ZCommsExportTable[index] = reinterpret_cast<ZCommsProc>(Sent);
    library.ZCommsExportTable[ZCOMMS_INDEX_ZCommsCommand_SetPortBaudCodes] =
        reinterpret_cast<ZCommsProc>(SetPortBaudCodes);
    library.ZCommsExportTable[ZCOMMS_INDEX_ZCommsCommand_SetHardwareBaudCodes] =
        reinterpret_cast<ZCommsProc>(SetHardwareBaudCodes);
    library.ZCommsExportTable[ZCOMMS_INDEX_ZCommsCommand_SetPortPCodes] = reinterpret_cast<ZCommsProc>(SetPortPCodes);
}

}  // namespace port_config_test
