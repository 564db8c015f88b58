// Records every event of a device (and of a bus model, when given one) as one line of text each,
// in firing order, so that tests compare whole sequences.
#pragma once

#include "link/model/bus.h"
#include "link/model/device.h"

#include <boost/function.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace testing_link {

using Journal = std::vector<std::string>;

// Formats a NAME as labelled numbers, e.g. the test NAME gives "u12345 m291 di3/5 f130 c25 si9
// ig4"; each field is cast to unsigned so that %u matches whatever width the struct gives it.
inline std::string NameText(const sCANName& n)
{
    // snprintf stops at the buffer's size, so an overlong result is cut short and never written
    // past the end.
    char text[96];
    std::snprintf(text, sizeof text, "u%u m%u di%u/%u f%u c%u si%u ig%u", unsigned(n.uniqueNumber),
                  unsigned(n.manufacturerCode), unsigned(n.deviceInstanceLower), unsigned(n.deviceInstanceUpper),
                  unsigned(n.deviceFunction), unsigned(n.deviceClass), unsigned(n.systemInstance),
                  unsigned(n.industryGroup));
    return text;
}

// Joins the four numbers and the four texts, each text in single quotes so an empty one shows as
// '' and spaces inside stay visible, e.g. "db2100 pc1234 cl1 le2 'GW-1' '1.0.2' 'A' 'SN123'".
inline std::string ProductText(const sProductInformation& p)
{
    return "db" + std::to_string(p.nmea2000DatabaseVersion) + " pc" + std::to_string(p.productCode) + " cl" +
           std::to_string(p.certificationLevel) + " le" + std::to_string(p.loadEquivalency) + " '" + p.modelId +
           "' '" + p.softwareVersionCode + "' '" + p.modelVersion + "' '" + p.modelSerialCode + "'";
}

// Writes the three present flags, then the three texts in quotes, e.g. "0,1,0 '' 'Engine room' ''"
// when only the second text is set.
inline std::string ConfigurationTextOf(const sConfigurationInformation& c)
{
    std::string s;
    // A comma follows only the first two flags, so none stands before the space that starts the
    // texts.
    for (int i = 0; i < 3; ++i)
        s += std::to_string(c.present[i]) + (i < 2 ? "," : "");
    for (int i = 0; i < 3; ++i)
        s += " '" + std::string(ConfigurationText(c, i)) + "'";
    return s;
}

// Writes the list kind, then pgn=desired,state,display,word1,word2 for each entry. Entries come
// out in the container's key order, which the tests show as ascending PGN whatever order the reply
// listed them in. An empty list gives just "kind 0:".
inline std::string ListText(const sPGNList& list)
{
    std::string s = "kind " + std::to_string(list.kind) + ":";
    for (const auto& [pgn, e] : list.pgns) {
        s.append(" ").append(std::to_string(pgn)).append("=").append(std::to_string(e.desired)).append(",");
        s.append(std::to_string(e.state)).append(",").append(std::to_string(e.display)).append(",");
        s.append(std::to_string(e.word1)).append(",").append(std::to_string(e.word2));
    }
    return s;
}

// Four numbers in field order, joined by commas; the constructor puts the receive and transmit
// parameters on either side of a slash.
inline std::string ParamsText(const sPGNListParams& p)
{
    return std::to_string(p.enabled) + "," + std::to_string(p.maximum) + "," + std::to_string(p.enabled2) + "," +
           std::to_string(p.maximum2);
}

// Subscribes to the device's events and, when given one, to a bus's events. Each handler turns its
// arguments into one text line appended to lines, so the journal order is the order the events
// fired, not the order of subscription. Subscriptions last until destruction, so the device and
// bus must outlive the journal.
class DeviceJournal {
public:
    // The bus is optional; with nullptr only device events are recorded.
    explicit DeviceJournal(CDevice& device, CBus* bus = nullptr)
    {
        Listen(device.N2KMessageReceived, [this](N2KMsg_s& m) { Add("N2KMessage(" + std::to_string(m.pgn) + ")"); });
        Listen(device.N183MessageReceived, [this](N183Msg_s& m) { Add(std::string("N183Message(") + m.text + ")"); });
        Listen(device.OperatingModeReceived, [this](OperatingMode_e m) { Add("OperatingMode(" + std::to_string(m) + ")"); });
        Listen(device.HardwareBaudReceived, [this](int b) { Add("HardwareBaud(" + std::to_string(b) + ")"); });
        Listen(device.PortBaudReceived, [this](int b) { Add("PortBaud(" + std::to_string(b) + ")"); });
        Listen(device.ModelIdChanged, [this](int m) { Add("ModelIdChanged(" + std::to_string(m) + ")"); });
        Listen(device.BusLoadReceived, [this](int l) { Add("BusLoad(" + std::to_string(l) + ")"); });
        Listen(device.PGNListDeletedAcknowledged, [this] { Add("PGNListDeleted"); });
        Listen(device.PGNListsActivatedAcknowledged, [this] { Add("PGNListsActivated"); });
        Listen(device.CommitToEEPROMAcknowledged, [this] { Add("CommitToEEPROM"); });
        Listen(device.DefaultPGNListAcknowledged, [this] { Add("DefaultPGNList"); });
        Listen(device.RxPGNReceived, [this](unsigned long pgn, PGNEnable_e e, unsigned long mask) {
            Add("RxPGN(" + std::to_string(pgn) + "," + std::to_string(e) + "," + std::to_string(mask) + ")");
        });
        Listen(device.TxPGNReceived, [this](unsigned long pgn, PGNEnable_e e, unsigned long w1, unsigned long w2) {
            Add("TxPGN(" + std::to_string(pgn) + "," + std::to_string(e) + "," + std::to_string(w1) + "," +
                std::to_string(w2) + ")");
        });
        Listen(device.TxPGNListReceived, [this](sPGNList& l) { Add("TxPGNList(" + ListText(l) + ")"); });
        Listen(device.RxPGNListReceived, [this](sPGNList& l) { Add("RxPGNList(" + ListText(l) + ")"); });
        Listen(device.PGNListsParamsReceived, [this](sPGNListParams rx, sPGNListParams tx) {
            Add("PGNListsParams(" + ParamsText(rx) + "/" + ParamsText(tx) + ")");
        });
        Listen(device.SystemStatusReceived, [this] { Add("SystemStatus"); });
        // Shows at most the first four data bytes, then the full count after '#', so a long
        // payload keeps lines short while its count is still checked. E.g. count 3 with bytes 1,
        // 2, 3 gives "NegativeAcknowledge(40978, 1 2 3 #3)".
        Listen(device.NegativeAcknowledgeReceived, [this](unsigned long id, unsigned char* data, unsigned long count) {
            std::string s = "NegativeAcknowledge(" + std::to_string(id) + ",";
            for (unsigned long i = 0; i < count && i < 4; ++i)
                s.append(" ").append(std::to_string(data[i]));
            Add(s + " #" + std::to_string(count) + ")");
        });
        Listen(device.PortPCodeReceived, [this](int p) { Add("PortPCode(" + std::to_string(p) + ")"); });
        Listen(device.ErrorReceived, [this](CError e) {
            Add("Error(" + std::to_string(e.code) + "," + std::to_string(e.number) + ",'" + e.text + "')");
        });
        Listen(device.CANNameReceived, [this](sCANName& n) { Add("CANName(" + NameText(n) + ")"); });
        Listen(device.ProductInformationReceived, [this](sProductInformation& p) { Add("Product(" + ProductText(p) + ")"); });
        Listen(device.ConfigurationInformationReceived,
               [this](sConfigurationInformation& c) { Add("Configuration(" + ConfigurationTextOf(c) + ")"); });
        // Returning here skips every bus subscription, so m_disconnects then holds only device
        // entries.
        if (bus == nullptr)
            return;
        Listen(bus->NodeAdded, [this](unsigned char a) { Add("NodeAdded(" + std::to_string(a) + ")"); });
        Listen(bus->NodeRemoved, [this](unsigned char a) { Add("NodeRemoved(" + std::to_string(a) + ")"); });
        Listen(bus->AddressClaimed, [this](unsigned char a, sCANName& n) {
            Add("AddressClaimed(" + std::to_string(a) + ", " + NameText(n) + ")");
        });
        Listen(bus->ProductInformationReceived, [this](unsigned char a, sProductInformation& p) {
            Add("BusProduct(" + std::to_string(a) + ", " + ProductText(p) + ")");
        });
        Listen(bus->ConfigurationInformationReceived, [this](unsigned char a, sConfigurationInformation& c) {
            Add("BusConfiguration(" + std::to_string(a) + ", " + ConfigurationTextOf(c) + ")");
        });
        Listen(bus->DeviceInstanceAcknowledged, [this] { Add("DeviceInstanceAcknowledged"); });
        Listen(bus->SystemInstanceAcknowledged, [this] { Add("SystemInstanceAcknowledged"); });
        Listen(bus->InstallationDescriptionAcknowledged, [this] { Add("InstallationDescriptionAcknowledged"); });
        Listen(bus->DeviceInstanceChanged, [this](unsigned char a) { Add("DeviceInstanceChanged(" + std::to_string(a) + ")"); });
        Listen(bus->SystemInstanceChanged, [this](unsigned char a) { Add("SystemInstanceChanged(" + std::to_string(a) + ")"); });
    }

    // Undoes every Listen: each entry disconnects its delegate from its event and frees it, so no
    // event keeps calling into a destroyed journal.
    ~DeviceJournal()
    {
        for (auto& d : m_disconnects)
            d();
    }
    // Copying is forbidden because every handler captures this and every delegate is owned by
    // exactly one m_disconnects entry; a copy would log into the original and free the delegates a
    // second time.
    DeviceJournal(const DeviceJournal&) = delete;
    DeviceJournal& operator=(const DeviceJournal&) = delete;

    // The lines so far, then forgets them.
    Journal Take()
    {
        // Swapping with an empty vector hands over the lines without copying them and leaves lines
        // empty for the next step of a test.
        Journal out;
        out.swap(lines);
        return out;
    }

    // Public so that tests can compare the whole sequence directly with EXPECT_EQ.
    Journal lines;

private:
    // Takes the line by value and moves it in, so the temporary each handler builds is not copied
    // again.
    void Add(std::string line) { lines.push_back(std::move(line)); }

    // Keeps the delegate alive for the journal's life and disconnects it at the end.
    template <class Event, class Fn>
    void Listen(Event& event, Fn fn)
    {
        // The wrapper accepts whatever arguments the event passes and forwards them to fn as
        // lvalues, so handlers taking references such as N2KMsg_s& can bind; it returns 0 to give
        // the int result the delegate type expects.
        auto* delegate = new typename Event::Delegate([fn](auto&&... args) {
            fn(args...);
            return 0;
        });
        // Connected immediately, so every event fired after construction is recorded.
        event.Connect(delegate);
        // Captures the event by reference and the delegate pointer; the destructor runs this, and
        // it disconnects before deleting so that the event never holds a freed delegate.
        m_disconnects.push_back([&event, delegate] {
            event.Disconnect(delegate);
            delete delegate;
        });
    }

    // One undo action per subscription, in subscription order; the destructor runs them all.
    std::vector<boost::function<void()>> m_disconnects;
};

}  // namespace testing_link
