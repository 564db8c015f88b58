// What a connection's document and its views need of the program around them: the prompts, the
// log directory, the ports and rates on offer, the desired operating mode and the NMEA 2000 name
// tables. The application implements it; a document is handed one at construction.
#pragma once

#include "link/app/port_list.h"
#include "protocol/lib_n2k.h"
#include "protocol/n2k_name_table.h"
#include "zcomms_api.h"

#include <string>

namespace ui {

class Prompts;

class DocServices {
public:
    DocServices() = default;
    DocServices(const DocServices&) = delete;
    DocServices& operator=(const DocServices&) = delete;

    virtual ui::Prompts& Prompts() const = 0;
    // Empty until set; the log file and the command log's file go there.
    virtual std::string& LogDirectory() = 0;
    virtual const PortList& Ports() const = 0;
    virtual OperatingMode_e DesiredOperatingMode() const = 0;
    virtual void SetDesiredOperatingMode(OperatingMode_e mode) = 0;
    virtual const CN2KNameTable& NameTable() const = 0;
    virtual const VexLib::ILibN2K& LibN2K() const = 0;

protected:
    ~DocServices() = default;
};

}  // namespace ui
