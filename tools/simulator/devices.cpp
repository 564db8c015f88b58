/*
 * Defines the simulated bus devices and builds the bytes of their messages. Each builder returns a
 * MessageBuilder lambda. Given the vessel, a time in ms and a sid, the lambda fills an N2KComposer
 * for one PGN by field index. TrafficStream::Data runs a builder, overwrites the fields listed in
 * rewritten, and passes the result through Built, which yields the bytes or throws. EncodeName and
 * NamePriority pack a DeviceName into 8 bytes and into a number. DefaultDevices returns six
 * devices, each with its name, product data, configuration texts and streams, and each device
 * starts at its preferred address.
 */
#include "tools/simulator/devices.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace sim {

namespace {

// Fields of PGN 60928, by index in its definition.
enum NameField : unsigned {
    // These values are passed straight to SetRaw as field indices, so they must follow the field
    // order of PGN 60928 in the tables.
    kUniqueNumber = 0,
    kManufacturer = 1,
    kInstanceLower = 2,
    kInstanceUpper = 3,
    kFunction = 4,
    kNameReserved = 5,
    kClass = 6,
    kSystemInstance = 7,
    kIndustryGroup = 8,
    kSelfConfigurable = 9,
};

// The configuration texts a device holds, as an installer may type them.
constexpr size_t kConfigTextMax = 70;

// A longer text is cut to its first 70 bytes, and a shorter text is kept whole.
std::string_view ConfigText(const std::string& text)
{
    return std::string_view(text).substr(0, kConfigTextMax);
}

MessageBuilder Heading()
{
    // SetRaw writes a field's stored integer as given, while Set takes a double. Each setter
    // returns the composer, so the calls chain.
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(127250);
        c.SetRaw(0, sid).Set(1, v.Heading(ms)).Set(2, v.Deviation()).Set(3, v.Variation()).SetRaw(4, 1);
        return c;
    };
}

MessageBuilder RateOfTurn()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(127251);
        c.SetRaw(0, sid).Set(1, v.RateOfTurn(ms));
        return c;
    };
}

MessageBuilder Attitude()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(127257);
        c.SetRaw(0, sid).Set(1, v.Heading(ms)).Set(2, v.Pitch(ms)).Set(3, v.Roll(ms));
        return c;
    };
}

MessageBuilder PositionRapid()
{
    // This builder sets no sid field, so its sid parameter is left unnamed.
    return [](const Vessel& v, uint64_t ms, uint8_t) {
        N2KComposer c(129025);
        c.Set(0, v.Latitude(ms)).Set(1, v.Longitude(ms));
        return c;
    };
}

MessageBuilder CogSogRapid()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(129026);
        // Field 2 is left unset by this builder.
        c.SetRaw(0, sid).SetRaw(1, 0).Set(3, v.CourseOverGround(ms)).Set(4, v.SpeedOverGround(ms));
        return c;
    };
}

MessageBuilder GnssPosition()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(129029);
        c.SetRaw(0, sid).SetRaw(1, v.Days(ms)).Set(2, v.SecondsOfDay(ms)).Set(3, v.Latitude(ms));
        c.Set(4, v.Longitude(ms)).Set(5, 1.8).SetRaw(6, 0).SetRaw(7, 2).SetRaw(8, 1);
        c.SetRaw(10, 9).Set(11, 0.9).Set(12, 1.6).Set(13, 39.4).SetRaw(14, 0);
        return c;
    };
}

MessageBuilder SystemTime()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(126992);
        c.SetRaw(0, sid).SetRaw(1, 0).SetRaw(3, v.Days(ms)).Set(4, v.SecondsOfDay(ms));
        return c;
    };
}

MessageBuilder Dops()
{
    return [](const Vessel&, uint64_t, uint8_t sid) {
        N2KComposer c(129539);
        c.SetRaw(0, sid).SetRaw(1, 3).SetRaw(2, 3).Set(4, 0.9).Set(5, 1.3).Set(6, 0.8);
        return c;
    };
}

MessageBuilder SatellitesInView()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(129540);
        // Field 3 holds the group count, and the loop writes exactly that many groups, one for
        // each satellite index i, across fields 4 to 10.
        c.SetRaw(0, sid).SetRaw(1, 3).SetRaw(3, Vessel::kSatellites);
        for (unsigned i = 0; i < Vessel::kSatellites; ++i) {
            const Satellite s = v.SatelliteInView(i, ms);
            c.SetRawInGroup(4, i, s.prn).SetInGroup(5, i, s.elevation).SetInGroup(6, i, s.azimuth);
            // A satellite marked used gets raw 2 in field 9, and any other gets 0. Field 10 is 0xF
            // in every group.
            c.SetInGroup(7, i, s.snr).SetInGroup(8, i, 0.0).SetRawInGroup(9, i, s.used ? 2 : 0);
            c.SetRawInGroup(10, i, 0xF);
        }
        return c;
    };
}

MessageBuilder WaterDepth()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(128267);
        c.SetRaw(0, sid).Set(1, v.Depth(ms)).Set(2, 0.4);
        return c;
    };
}

MessageBuilder WaterSpeed()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(128259);
        c.SetRaw(0, sid).Set(1, v.SpeedThroughWater(ms)).Set(2, v.SpeedOverGround(ms)).SetRaw(3, 0);
        return c;
    };
}

MessageBuilder Environment()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(130310);
        c.SetRaw(0, sid).Set(1, v.WaterTemperature(ms)).Set(2, v.AirTemperature(ms)).Set(3, v.Pressure(ms));
        return c;
    };
}

MessageBuilder EngineRapid(unsigned engine)
{
    // engine is captured by value, so each stream keeps its own instance. It goes into field 0 and
    // selects the vessel's engine.
    return [engine](const Vessel& v, uint64_t ms, uint8_t) {
        N2KComposer c(127488);
        c.SetRaw(0, engine).Set(1, v.EngineSpeed(engine, ms)).Set(2, 118'000.0).Set(3, 12.0);
        return c;
    };
}

MessageBuilder EngineDynamic(unsigned engine)
{
    return [engine](const Vessel& v, uint64_t ms, uint8_t) {
        N2KComposer c(127489);
        c.SetRaw(0, engine).Set(1, 352'000.0 + 1000.0 * engine).Set(2, 362.4).Set(3, 355.2 + engine);
        // ms / 1000 is integer division, so field 6 steps once a second: at 2500 ms it is
        // 4'442'402. Each engine draws noise from its own channel, 40 + engine.
        c.Set(4, 14.1).Set(5, 0.0124 + v.Noise(40 + engine, ms, 0.0006)).Set(6, 4'442'400.0 + ms / 1000);
        c.Set(7, 102'000.0).Set(8, 310'000.0).SetRaw(10, 0).SetRaw(11, 0).SetRaw(12, 62).SetRaw(13, 58);
        return c;
    };
}

MessageBuilder FluidLevel(unsigned instance, unsigned type, double capacity)
{
    return [instance, type, capacity](const Vessel& v, uint64_t ms, uint8_t) {
        N2KComposer c(127505);
        // Only type 0 follows the vessel's fuel level; any other type reports a fixed 81.5.
        c.SetRaw(0, instance).SetRaw(1, type).Set(2, type == 0 ? v.FuelLevel(ms) : 81.5).Set(3, capacity);
        return c;
    };
}

MessageBuilder Battery(unsigned battery)
{
    return [battery](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(127508);
        c.SetRaw(0, battery).Set(1, v.BatteryVoltage(battery, ms)).Set(2, v.BatteryCurrent(battery, ms));
        c.Set(3, 297.2).SetRaw(4, sid);
        return c;
    };
}

MessageBuilder Wind()
{
    return [](const Vessel& v, uint64_t ms, uint8_t sid) {
        N2KComposer c(130306);
        c.SetRaw(0, sid).Set(1, v.WindSpeed(ms)).Set(2, v.WindAngle(ms)).SetRaw(3, 2);
        return c;
    };
}

}  // namespace

// A composer left in an error state throws logic_error, naming the PGN and the error text, instead
// of giving bytes.
std::vector<uint8_t> Built(const N2KComposer& message)
{
    if (!message.Ok())
        throw std::logic_error("PGN " + std::to_string(message.Pgn()) + ": " + N2KComposeErrorText(message.Error()));
    return message.Data();
}

// Each mask cuts a value to its field's width: 21 bits for the unique number, 11 for the
// manufacturer, 7 for the class, 4 for the system instance and 3 for the industry group. The
// device instance is split into its low 3 bits and the rest: 45 gives lower 5 and upper 5. The
// function is written unmasked, and the self-configurable bit is always 1.
std::array<uint8_t, 8> EncodeName(const DeviceName& name)
{
    N2KComposer c(60928);
    c.SetRaw(kUniqueNumber, name.uniqueNumber & 0x1FFFFF)
        .SetRaw(kManufacturer, name.manufacturer & 0x7FF)
        .SetRaw(kInstanceLower, name.deviceInstance & 0x7)
        .SetRaw(kInstanceUpper, name.deviceInstance >> 3)
        .SetRaw(kFunction, name.function)
        .SetRaw(kNameReserved, 0)
        .SetRaw(kClass, name.deviceClass & 0x7F)
        .SetRaw(kSystemInstance, name.systemInstance & 0xF)
        .SetRaw(kIndustryGroup, name.industryGroup & 0x7)
        .SetRaw(kSelfConfigurable, 1);
    const std::vector<uint8_t> data = Built(c);
    std::array<uint8_t, 8> bytes{};
    std::copy_n(data.begin(), bytes.size(), bytes.begin());
    return bytes;
}

// Reads the 8 NAME bytes as a little-endian number, with byte 7 the most significant. For example,
// bytes {0x01, 0, 0, 0, 0, 0, 0, 0x80} give 0x8000000000000001.
uint64_t NamePriority(const DeviceName& name)
{
    const auto bytes = EncodeName(name);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | bytes[static_cast<size_t>(i)];
    return value;
}

std::vector<uint8_t> ProductInfoData(const ProductInfo& info)
{
    N2KComposer c(126996);
    c.SetRaw(0, info.databaseVersion).SetRaw(1, info.productCode);
    c.SetText(2, info.modelId).SetText(3, info.softwareVersion).SetText(4, info.modelVersion);
    c.SetText(5, info.serialCode).SetRaw(6, info.certificationLevel).SetRaw(7, info.loadEquivalency);
    return Built(c);
}

std::vector<uint8_t> ConfigInfoData(const ConfigInfo& info)
{
    // This composer starts from N2KComposer::Empty and appends the three texts as fields 0, 1 and
    // 2, each cut to 70 bytes.
    N2KComposer c = N2KComposer::Empty(126998);
    c.AppendText(0, ConfigText(info.installation1))
        .AppendText(1, ConfigText(info.installation2))
        .AppendText(2, ConfigText(info.manufacturer));
    return Built(c);
}

std::vector<uint8_t> TrafficStream::Data(const Vessel& vessel, uint64_t ms, uint8_t sid) const
{
    N2KComposer message = build(vessel, ms, sid);
    // The rewritten raw values are applied after the builder has run, so they replace whatever the
    // builder put in those fields.
    for (const auto& [field, raw] : rewritten)
        message.SetRaw(field, raw);
    return Built(message);
}

std::vector<SimDevice> DefaultDevices()
{
    std::vector<SimDevice> devices;

    SimDevice compass;
    compass.label = "compass";
    // Designated initializers set only the listed DeviceName members; the rest keep their
    // defaults, such as deviceInstance and systemInstance.
    compass.name = {.uniqueNumber = 0x0A1B2, .manufacturer = 381, .function = 140, .deviceClass = 60};
    compass.preferredAddress = 12;
    compass.product = {2100, 1201, "HS-20 Heading Sensor", "2.4.1", "Rev B", "HS20-004417", 1, 1};
    compass.config = {"Under the chart table", "Aft of the mast, 1.2 m", "Heading sensor, fluxgate"};
    compass.streams = {{127250, 100, Heading()}, {127251, 100, RateOfTurn()}, {127257, 1000, Attitude()}};
    devices.push_back(std::move(compass));

    SimDevice gnss;
    gnss.label = "gps";
    gnss.name = {.uniqueNumber = 0x13579, .manufacturer = 229, .function = 145, .deviceClass = 60};
    gnss.preferredAddress = 35;
    gnss.product = {2100, 3310, "GX-10 GNSS Receiver", "5.10", "1", "3A7F0021", 2, 2};
    gnss.config = {"Pushpit, starboard", "", "GNSS receiver, 12 channels"};
    gnss.streams = {{129025, 100, PositionRapid()}, {129026, 250, CogSogRapid()},
                    {129029, 1000, GnssPosition()}, {126992, 1000, SystemTime()},
                    {129539, 1000, Dops()},         {129540, 1000, SatellitesInView()}};
    devices.push_back(std::move(gnss));

    SimDevice sounder;
    sounder.label = "depth";
    sounder.name = {.uniqueNumber = 0x0C0DE, .manufacturer = 1855, .function = 135, .deviceClass = 60};
    sounder.preferredAddress = 40;
    sounder.product = {2100, 812, "DST-3 Depth Speed Temp", "1.07", "A", "DST3-77310", 1, 1};
    sounder.config = {"Forward of the keel", "Transducer offset 0.4 m", "Depth, speed and temperature"};
    sounder.streams = {{128267, 1000, WaterDepth()}, {128259, 1000, WaterSpeed()}, {130310, 500, Environment()}};
    devices.push_back(std::move(sounder));

    SimDevice engines;
    engines.label = "engine";
    engines.name = {.uniqueNumber = 0x1E1E1, .manufacturer = 1862, .function = 160, .deviceClass = 50};
    engines.preferredAddress = 51;
    engines.product = {2100, 4020, "EGW-2 Engine Gateway", "3.2.0", "2", "EGW2-10023", 1, 2};
    engines.config = {"Engine room, port side", "", "Two engines, two tanks, two batteries"};
    // The engine gateway sends each of its PGNs twice. The two streams differ only in the instance
    // captured by the builder.
    engines.streams = {{127488, 100, EngineRapid(0)},      {127488, 100, EngineRapid(1)},
                       {127489, 500, EngineDynamic(0)},    {127489, 500, EngineDynamic(1)},
                       {127505, 2500, FluidLevel(0, 0, 0.2)}, {127505, 2500, FluidLevel(1, 1, 0.15)},
                       {127508, 1500, Battery(0)},         {127508, 1500, Battery(1)}};
    devices.push_back(std::move(engines));

    SimDevice wind;
    wind.label = "wind";
    wind.name = {.uniqueNumber = 0x0F00D, .manufacturer = 1851, .function = 130, .deviceClass = 85};
    wind.preferredAddress = 105;
    wind.product = {2100, 2207, "WS-5 Wind Sensor", "1.3", "C", "WS5-55021", 1, 1};
    wind.config = {"Masthead", "", "Ultrasonic wind sensor"};
    wind.streams = {{130306, 100, Wind()}};
    devices.push_back(std::move(wind));

    // The display is given no streams, only its name, product and configuration data.
    SimDevice display;
    display.label = "display";
    display.name = {.uniqueNumber = 0x1D15B, .manufacturer = 275, .function = 130, .deviceClass = 120};
    display.preferredAddress = 80;
    display.product = {2100, 6100, "MFD-9 Multifunction Display", "22.1", "1", "MFD9-00917", 2, 4};
    display.config = {"Helm", "", "9 inch multifunction display"};
    devices.push_back(std::move(display));

    // Every device starts at its preferred address.
    for (SimDevice& device : devices)
        device.address = device.preferredAddress;
    return devices;
}

}  // namespace sim
