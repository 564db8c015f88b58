/*
 * Produces the simulator's NMEA 0183 output from the vessel's state. The constructor registers one
 * stream per sentence kind, each with an interval and a staggered first due time. Advance runs
 * every stream whose time has come, pairs each sentence with the time it was due and appends them
 * in time order. Each builder reads the vessel at its due time, formats fields with Format and
 * closes the sentence with WithChecksum; MakerBinary instead wraps an NMEA 2000 heading message in
 * six-bit armoured text. m_sent counts every sentence handed out, and MakerStatus reports it.
 */
#include "tools/simulator/n183_talker.h"

#include "tools/simulator/devices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>

namespace sim {

namespace {

constexpr double kKnotsPerMetrePerSecond = 1.943844;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// snprintf cuts output longer than 127 characters and always terminates the buffer.
std::string Format(const char* format, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// ddmm.mmmm or dddmm.mmmm and the hemisphere.
std::string Angle(double degrees, int degreeDigits, char positive, char negative)
{
    // Whole degrees plus decimal minutes; for example, -33.5 with two degree digits gives
    // 3330.0000,S, since 0.5 x 60 = 30 minutes.
    const char hemisphere = degrees < 0 ? negative : positive;
    degrees = std::fabs(degrees);
    const int whole = static_cast<int>(degrees);
    const double minutes = (degrees - whole) * 60.0;
    return Format(degreeDigits == 2 ? "%02d%07.4f,%c" : "%03d%07.4f,%c", whole, minutes, hemisphere);
}

std::tm Utc(const Vessel& vessel, uint64_t ms)
{
    // gmtime_r is the POSIX reentrant form that fills caller-owned fields with UTC calendar
    // values.
    const std::time_t seconds = vessel.EpochSeconds(ms);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

std::string Time(const Vessel& vessel, uint64_t ms)
{
    const std::tm t = Utc(vessel, ms);
    // Hundredths of a second come from the milliseconds alone; ms 12345 gives .34.
    return Format("%02d%02d%02d.%02d", t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms % 1000 / 10));
}

double Degrees(double radians)
{
    // Adding 360 before fmod maps angles down to -360 degrees into 0 to 360; -pi/2 gives 270.
    return std::fmod(radians * kDegreesPerRadian + 360.0, 360.0);
}

}  // namespace

std::string WithChecksum(std::string_view body)
{
    // The XOR covers every character after the leading $ or ! and is appended as two upper-case
    // hex digits; the body must not be empty.
    uint8_t sum = 0;
    for (char c : body.substr(1))
        sum ^= static_cast<uint8_t>(c);
    return std::string(body) + Format("*%02X", sum);
}

// Reads bits most significant first, six at a time, padding the last group with zeros; values 0 to
// 39 become characters 48 to 87, and 40 to 63 become 96 to 119. Five bytes are 40 bits, giving
// seven characters and 2 fill bits.
std::string ArmourSixBit(std::span<const uint8_t> bytes, unsigned& fillBits)
{
    std::string out;
    const size_t bits = bytes.size() * 8;
    for (size_t start = 0; start < bits; start += 6) {
        unsigned value = 0;
        for (size_t b = start; b < start + 6; ++b) {
            const unsigned bit = b < bits ? (bytes[b / 8] >> (7 - b % 8)) & 1 : 0;
            value = (value << 1) | bit;
        }
        out += static_cast<char>(value < 40 ? value + 48 : value + 56);
    }
    fillBits = static_cast<unsigned>((6 - bits % 6) % 6);
    return out;
}

N183Talker::N183Talker(const Vessel& vessel) : m_vessel(vessel)
{
    auto add = [this](uint32_t interval, std::vector<std::string> (N183Talker::*build)(uint64_t) const) {
        // Phases start at 15 ms and step by 23 ms per stream, wrapped by the interval, so
        // equal-interval streams do not fall due together; Hdg, the seventh, starts at 15 + 138 %
        // 200 = 153. The lambdas capture this, so the talker must stay where it was built.
        const uint64_t phase = 15 + (m_streams.size() * 23) % interval;
        m_streams.push_back({interval, [this, build](uint64_t ms) { return (this->*build)(ms); }, phase});
    };
    add(1000, &N183Talker::Rmc);
    add(1000, &N183Talker::Gga);
    add(1000, &N183Talker::Gsa);
    add(1000, &N183Talker::Gsv);
    add(1000, &N183Talker::Vtg);
    add(1000, &N183Talker::Zda);
    add(200, &N183Talker::Hdg);
    add(1000, &N183Talker::Depth);
    add(500, &N183Talker::Mwv);
    add(1000, &N183Talker::Vhw);
    add(2000, &N183Talker::Mtw);
    add(500, &N183Talker::Rpm);
    add(5000, &N183Talker::MakerStatus);
    add(1000, &N183Talker::MakerBinary);
}

void N183Talker::Advance(uint64_t now, std::vector<std::pair<uint64_t, std::string>>& out)
{
    std::vector<std::pair<uint64_t, std::string>> due;
    for (Stream& stream : m_streams) {
        // A stream five or more intervals behind jumps to its last due time not after now; with
        // interval 1000, nextDue 0 and now 7300, it moves to 7000 and sends once rather than eight
        // times.
        if (now >= stream.nextDue + 5 * stream.intervalMs)
            stream.nextDue += (now - stream.nextDue) / stream.intervalMs * stream.intervalMs;
        for (; stream.nextDue <= now; stream.nextDue += stream.intervalMs)
            for (std::string& sentence : stream.build(stream.nextDue))
                due.emplace_back(stream.nextDue, std::move(sentence));
    }
    // A stable sort keeps sentences with equal due times in stream order and in each builder's own
    // order.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_sent += due.size();
    for (auto& entry : due)
        out.push_back(std::move(entry));
}

std::vector<std::string> N183Talker::Rmc(uint64_t ms) const
{
    const std::tm t = Utc(m_vessel, ms);
    // The date uses a one-based month and a two-digit year from tm_year % 100.
    return {WithChecksum("$GPRMC," + Time(m_vessel, ms) + ",A," + Angle(m_vessel.Latitude(ms), 2, 'N', 'S') + "," +
                         Angle(m_vessel.Longitude(ms), 3, 'E', 'W') + "," +
                         Format("%.1f,%.1f,%02d%02d%02d,%.1f,E,D", m_vessel.SpeedOverGround(ms) * kKnotsPerMetrePerSecond,
                                Degrees(m_vessel.CourseOverGround(ms)), t.tm_mday, t.tm_mon + 1, t.tm_year % 100,
                                Degrees(m_vessel.Variation())))};
}

std::vector<std::string> N183Talker::Gga(uint64_t ms) const
{
    return {WithChecksum("$GPGGA," + Time(m_vessel, ms) + "," + Angle(m_vessel.Latitude(ms), 2, 'N', 'S') + "," +
                         Angle(m_vessel.Longitude(ms), 3, 'E', 'W') + ",2,09,0.9,1.8,M,39.4,M,,")};
}

std::vector<std::string> N183Talker::Gsa(uint64_t ms) const
{
    std::string body = "$GPGSA,A,3";
    // There are always twelve satellite fields; a slot whose satellite is not used leaves its
    // field empty.
    for (unsigned i = 0; i < 12; ++i) {
        const Satellite s = m_vessel.SatelliteInView(i, ms);
        body += s.used ? Format(",%02u", s.prn) : std::string(",");
    }
    return {WithChecksum(body + ",1.6,0.9,1.3")};
}

std::vector<std::string> N183Talker::Gsv(uint64_t ms) const
{
    constexpr unsigned kPerSentence = 4;
    const unsigned count = Vessel::kSatellites;
    // Four satellites per sentence, with every sentence repeating the total; 10 satellites would
    // give three sentences carrying 4, 4 and 2.
    const unsigned sentences = (count + kPerSentence - 1) / kPerSentence;
    std::vector<std::string> out;
    for (unsigned n = 0; n < sentences; ++n) {
        std::string body = Format("$GPGSV,%u,%u,%02u", sentences, n + 1, count);
        for (unsigned i = n * kPerSentence; i < std::min(count, (n + 1) * kPerSentence); ++i) {
            const Satellite s = m_vessel.SatelliteInView(i, ms);
            body += Format(",%02u,%02d,%03d,%02d", s.prn, static_cast<int>(std::lround(s.elevation * kDegreesPerRadian)),
                           static_cast<int>(std::lround(Degrees(s.azimuth))) % 360, static_cast<int>(std::lround(s.snr)));
        }
        out.push_back(WithChecksum(body));
    }
    return out;
}

std::vector<std::string> N183Talker::Vtg(uint64_t ms) const
{
    const double cog = Degrees(m_vessel.CourseOverGround(ms));
    const double sog = m_vessel.SpeedOverGround(ms);
    // Magnetic track is true course minus variation, wrapped to 0 to 360; speed is given in knots
    // and in km/h (m/s x 3.6).
    return {WithChecksum(Format("$GPVTG,%.1f,T,%.1f,M,%.1f,N,%.1f,K,D", cog,
                                std::fmod(cog - Degrees(m_vessel.Variation()) + 360.0, 360.0),
                                sog * kKnotsPerMetrePerSecond, sog * 3.6))};
}

std::vector<std::string> N183Talker::Zda(uint64_t ms) const
{
    const std::tm t = Utc(m_vessel, ms);
    return {WithChecksum("$GPZDA," + Time(m_vessel, ms) +
                         Format(",%02d,%02d,%04d,00,00", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900))};
}

std::vector<std::string> N183Talker::Hdg(uint64_t ms) const
{
    return {WithChecksum(Format("$HCHDG,%.1f,%.1f,W,%.1f,E", Degrees(m_vessel.Heading(ms)),
                                -m_vessel.Deviation() * kDegreesPerRadian, m_vessel.Variation() * kDegreesPerRadian))};
}

std::vector<std::string> N183Talker::Depth(uint64_t ms) const
{
    const double metres = m_vessel.Depth(ms);
    // Two sentences each period: DPT in metres, then DBT in feet, metres and fathoms.
    return {WithChecksum(Format("$SDDPT,%.1f,0.4,100", metres)),
            WithChecksum(Format("$SDDBT,%.1f,f,%.1f,M,%.1f,F", metres * 3.28084, metres, metres * 0.546807))};
}

std::vector<std::string> N183Talker::Mwv(uint64_t ms) const
{
    return {WithChecksum(Format("$IIMWV,%.1f,R,%.1f,N,A", Degrees(m_vessel.WindAngle(ms)),
                                m_vessel.WindSpeed(ms) * kKnotsPerMetrePerSecond))};
}

std::vector<std::string> N183Talker::Vhw(uint64_t ms) const
{
    const double stw = m_vessel.SpeedThroughWater(ms);
    const double heading = Degrees(m_vessel.Heading(ms));
    return {WithChecksum(Format("$IIVHW,%.1f,T,%.1f,M,%.1f,N,%.1f,K",
                                std::fmod(heading + Degrees(m_vessel.Variation()), 360.0), heading,
                                stw * kKnotsPerMetrePerSecond, stw * 3.6))};
}

std::vector<std::string> N183Talker::Mtw(uint64_t ms) const
{
    // The vessel reports kelvin; subtracting 273.15 gives Celsius.
    return {WithChecksum(Format("$IIMTW,%.1f,C", m_vessel.WaterTemperature(ms) - 273.15))};
}

std::vector<std::string> N183Talker::Rpm(uint64_t ms) const
{
    return {WithChecksum(Format("$ERRPM,E,1,%.0f,,A", m_vessel.EngineSpeed(0, ms)))};
}

std::vector<std::string> N183Talker::MakerStatus(uint64_t ms) const
{
    return {WithChecksum(Format("$PQMVSTS,%llu,%llu,0", static_cast<unsigned long long>(ms / 1000),
                                static_cast<unsigned long long>(m_sent)))};
}

std::vector<std::string> N183Talker::MakerBinary(uint64_t ms) const
{
    // The heading as the maker's gateway passes an NMEA 2000 message on: PGN, source, length, data.
    N2KComposer c(127250);
    c.SetRaw(0, ms / 1000 % 250).Set(1, m_vessel.Heading(ms)).SetRaw(4, 1);
    // Built throws std::logic_error if the composer refuses the fields.
    const std::vector<uint8_t> data = Built(c);
    // Fixed header bytes come first, and the last header byte is the data length.
    std::vector<uint8_t> bytes = {0x12, 0xF1, 0x01, 12, static_cast<uint8_t>(data.size())};
    bytes.insert(bytes.end(), data.begin(), data.end());
    unsigned fill = 0;
    const std::string payload = ArmourSixBit(bytes, fill);
    return {WithChecksum("!PQMVB,1,1," + payload + Format(",%u", fill))};
}

}  // namespace sim
