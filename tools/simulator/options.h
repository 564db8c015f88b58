// The simulator's command line.
#pragma once

#include "tools/simulator/simulator.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct RunOptions {
    SimulatorOptions simulator;
    int port = 200;
    std::string portsFolder;  // empty: the program's ports folder
    std::string controlPipe;  // empty: control commands on standard input only
    bool quiet = false;
    bool help = false;
};

// Nothing, with the reason in error, when the command line is wrong.
std::optional<RunOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
std::string Usage();

}  // namespace sim
