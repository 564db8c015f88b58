// What a connection's document and its views need of the program, without the application: the
// prompts the test scripts, a log directory, the ports of the fixture's serial-device tree (scanned
// at once, as the application does, so the log directory starts as the documents folder), the
// desired operating mode and the NMEA 2000 name tables. Tests set the members directly.
#pragma once

#include "link/app/port_list.h"
#include "protocol/lib_n2k.h"
#include "protocol/n2k_name_table.h"
#include "ui/document/doc_services.h"

#include <string>

namespace ui_test {

class FakeDocServices final : public ui::DocServices {
public:
    FakeDocServices(ui::Prompts& prompts, platform::SerialDeviceRoots roots)
        : m_portList(m_logDirectory, std::move(roots)), m_libN2K(VexLib::GetLibN2K()), m_prompts(prompts)
    {
    }

    ui::Prompts& Prompts() const override { return m_prompts; }
    std::string& LogDirectory() override { return m_logDirectory; }
    const PortList& Ports() const override { return m_portList; }
    OperatingMode_e DesiredOperatingMode() const override { return m_desiredOperatingMode; }
    void SetDesiredOperatingMode(OperatingMode_e mode) override { m_desiredOperatingMode = mode; }
    const CN2KNameTable& NameTable() const override { return m_nameTable; }
    const VexLib::ILibN2K& LibN2K() const override { return *m_libN2K; }

    OperatingMode_e m_desiredOperatingMode = OPERATING_MODE_TRANSFER_RECEIVE_ALL;
    std::string m_logDirectory;
    PortList m_portList;
    CN2KNameTable m_nameTable;
    VexLib::ILibN2K* m_libN2K;

private:
    ui::Prompts& m_prompts;
};

}  // namespace ui_test
