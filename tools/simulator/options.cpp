/*
 * Turns command-line arguments into RunOptions and builds the usage text. ParseOptions walks the
 * arguments in order. --help, -h and --quiet stand alone; every other option takes the next
 * argument as its value, and numbers go through ParseUnsigned within a maximum set for each
 * option. The first error writes a message into error and ends parsing with no options. After the
 * loop, the NMEA 0183 family changes the model and hardware-rate defaults when those were not
 * given, and sets the NAME function and product model text.
 */
#include "tools/simulator/options.h"

#include <charconv>
#include <chrono>
#include <functional>
#include <map>

namespace sim {

namespace {

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t& value)
{
    // Only digits after an optional 0x or 0X count, so an empty string, a sign, trailing
    // characters or an overflow fail. "0x1F" gives 31, and "0x" fails because nothing follows it.
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    const char* begin = text.data() + (hex ? 2 : 0);
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(begin, end, value, hex ? 16 : 10);
    return begin != end && ec == std::errc() && stop == end && value <= max;
}

}  // namespace

std::string Usage()
{
    return "usage: keelsight-gateway-sim [options]\n"
           "Plays a gateway and a small NMEA 2000 network on a pseudo-terminal linked as COMn in the\n"
           "ports folder, until interrupted.\n"
           "  --port N              port number of the link COMN, 1 to 255 (200)\n"
           "  --ports-dir DIR       the ports folder ($KEELSIGHT_PORTS_DIR, else ~/.config/Zelvane/ports)\n"
           "  --family 2000|0183    gateway of the NMEA 2000 family (model 14) or NMEA 0183 family (model 7) (2000)\n"
           "  --model ID            hardware model ID (14 or 7 by family)\n"
           "  --device-id N         device identifier (0x00C0FFEE)\n"
           "  --address N           the gateway's NMEA 2000 address, 0 to 251 (1)\n"
           "  --mode N              operating mode at start, 1 to 4 (1)\n"
           "  --baud N              rate of the PC port: 4800 ... 230400 (115200)\n"
           "  --hardware-baud N     rate of the hardware port (115200, or 4800 for the NMEA 0183 family)\n"
           "  --pcode N             stored P-code setting, 0 or 1 (0)\n"
           "  --unique-number N     unique number of the gateway's NAME (0x1C0FF)\n"
           "  --device-instance N   device instance of the gateway's NAME (0)\n"
           "  --system-instance N   system instance of the gateway's NAME, 0 to 15 (0)\n"
           "  --installation1 TEXT  installation description 1 (\"Chart table\")\n"
           "  --installation2 TEXT  installation description 2 (\"Keelsight gateway simulator\")\n"
           "  --seed N              seed of the simulated values (1)\n"
           "  --fault COMMAND       a control command run when the program first opens the port (repeatable)\n"
           "  --control PIPE        also read control commands from this named pipe (made, and removed at exit)\n"
           "  --quiet               no status lines\n"
           "  --help                this text\n"
           "Control commands, one per line on standard input or the pipe:\n" +
           std::string(Simulator::ControlHelp());
}

std::optional<RunOptions> ParseOptions(const std::vector<std::string>& args, std::string& error)
{
    RunOptions options;
    GatewaySettings& g = options.simulator.gateway;
    // The start epoch is in wall-clock seconds, taken once at parse time.
    options.simulator.startEpoch =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    bool modelGiven = false;
    bool hardwareBaudGiven = false;

    // Narrows the value into any integer target after checking it against max, so max must fit the
    // target's type; on failure it writes the message into error.
    auto number = [&](const std::string& name, const std::string& text, uint64_t max, auto& target) {
        uint64_t value = 0;
        if (!ParseUnsigned(text, max, value)) {
            error = name + ": \"" + text + "\" is not a number up to " + std::to_string(max);
            return false;
        }
        target = static_cast<std::remove_reference_t<decltype(target)>>(value);
        return true;
    };
    // Accepts only rates for which CodeOfBaud gives a nonzero code.
    auto rate = [&](const std::string& name, const std::string& text, uint32_t& target) {
        uint32_t value = 0;
        if (!number(name, text, 230400, value))
            return false;
        if (CodeOfBaud(value) == 0) {
            error = name + ": the gateway runs at 4800, 9600, 19200, 38400, 57600, 115200 or 230400";
            return false;
        }
        target = value;
        return true;
    };

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            continue;
        }
        if (arg == "--quiet") {
            options.quiet = true;
            continue;
        }
        if (!arg.starts_with("--")) {
            error = "unexpected argument \"" + arg + "\"";
            return std::nullopt;
        }
        // An option given as the last argument has no value.
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        // i moves past the value, so a value that starts with "--" is still taken as the value.
        const std::string& value = args[++i];
        bool ok = true;
        if (arg == "--port") {
            // number accepts 0, so port 0 is refused here; when number itself failed, its own
            // message is kept.
            ok = number(arg, value, 255, options.port) && options.port >= 1;
            if (!ok && error.empty())
                error = "--port: 1 to 255";
        } else if (arg == "--ports-dir") {
            options.portsFolder = value;
        } else if (arg == "--family") {
            if (value == "2000" || value == "nmea2000")
                g.family = Family::Nmea2000;
            else if (value == "0183" || value == "nmea0183")
                g.family = Family::Nmea0183;
            else {
                error = "--family: 2000 or 0183";
                ok = false;
            }
        } else if (arg == "--model") {
            ok = number(arg, value, 0xFFFF, g.modelId);
            modelGiven = true;
        } else if (arg == "--device-id") {
            ok = number(arg, value, 0xFFFFFFFF, g.deviceId);
        } else if (arg == "--address") {
            ok = number(arg, value, 251, g.address);
        } else if (arg == "--mode") {
            ok = number(arg, value, 4, g.mode) && g.mode >= 1;
            if (!ok && error.empty())
                error = "--mode: 1 to 4";
        } else if (arg == "--baud") {
            ok = rate(arg, value, g.portBaud);
        } else if (arg == "--hardware-baud") {
            ok = rate(arg, value, g.hardwareBaud);
            hardwareBaudGiven = true;
        } else if (arg == "--pcode") {
            ok = number(arg, value, 1, g.pcode);
        } else if (arg == "--unique-number") {
            ok = number(arg, value, 0x1FFFFF, g.name.uniqueNumber);
        } else if (arg == "--device-instance") {
            ok = number(arg, value, 255, g.name.deviceInstance);
        } else if (arg == "--system-instance") {
            ok = number(arg, value, 15, g.name.systemInstance);
        } else if (arg == "--installation1" || arg == "--installation2") {
            // This is the same 70-character limit that AnswerCommand applies to installation texts
            // sent over the bus.
            if (value.size() > 70) {
                error = arg + ": at most 70 characters";
                ok = false;
            }
            (arg == "--installation1" ? g.config.installation1 : g.config.installation2) = value;
        } else if (arg == "--seed") {
            ok = number(arg, value, 0xFFFFFFFF, options.simulator.seed);
        } else if (arg == "--fault") {
            options.simulator.startFaults.push_back(value);
        } else if (arg == "--control") {
            options.controlPipe = value;
        } else {
            error = "unknown option " + arg;
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    // Runs after the loop, so the family may come before or after --model or --hardware-baud
    // without overriding them; the function 135 and the model text are set in every case.
    if (g.family == Family::Nmea0183) {
        if (!modelGiven)
            g.modelId = 7;
        if (!hardwareBaudGiven)
            g.hardwareBaud = 4800;
        g.name.function = 135;
        g.product.modelId = "KZW-1 NMEA 0183 PC Gateway";
    }
    return options;
}

}  // namespace sim
