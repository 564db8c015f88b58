/*
 * Tests the port-settings logic behind a hardware configuration view: the baud-rate box items and
 * their indices, how reported rates and user picks fill the current and desired members, the
 * space-separated hex token list of identifiers kept for the session only, and Apply. Apply turns
 * each current/desired difference into a planned request and, for P-code changes, may return a
 * replacement session-only text. In the brace-initialised PortSettings of the table tests, the six
 * values are, in order: current and desired port rate, current and desired hardware rate, and
 * current and desired P-code. OnPortPCode is the path a P-code report takes back to the box and to
 * a possible resend.
 */
#include "ui/views/hwconfig/port_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The box puts one " - NOT SELECTED - " item ahead of these rates, so box index i shows kRates[i -
// 1]; for example, 38400 is at index 4.
const std::vector<int32_t> kRates = {4800, 9600, 19200, 38400, 57600, 115200, 230400};

// A planned request as "<kind> <value>", the value only for the setting requests.
std::vector<std::string> Describe(const RequestPlan& plan)
{
    std::vector<std::string> out;
    for (const PlannedRequest& r : plan) {
        // A baud-rate request is told apart by its code: the SetPortBaud code reads as "port", and
        // any other code reads as "hardware".
        if (r.type == PlannedRequest::Type::BaudRate)
            out.push_back((r.code == static_cast<int32_t>(BaudRateRequest_e::SetPortBaud) ? "port " : "hardware ") +
                          std::to_string(r.value));
        else if (r.type == PlannedRequest::Type::PortPCode)
            out.push_back("pcode " + std::to_string(r.value));
        else
            out.push_back("other");
    }
    return out;
}

}  // namespace

TEST(PortSettings, BaudBoxesHoldNotSelectedThenEveryRateOfThePortList)
{
    const std::vector<BaudItem> items = BaudItems(kRates);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].text, " - NOT SELECTED - ");
    EXPECT_EQ(items[0].rate, 0);
    EXPECT_EQ(items[4].text, "38400");
    EXPECT_EQ(items[4].rate, 38400);
    EXPECT_EQ(items[7].text, "230400");
}

TEST(PortSettings, AReportedRateSelectsItsItemOrNotSelectedWhileTheMembersHoldIt)
{
    struct Case {
        int32_t rate;
        int index;
    };
    // Rates not in the list (14400, 460800), zero and negative rates all map to index 0, yet the
    // members below still store the reported rate unchanged.
    for (const Case& c : {Case{4800, 1}, Case{38400, 4}, Case{230400, 7}, Case{0, 0}, Case{14400, 0}, Case{-1, 0},
                          Case{460800, 0}}) {
        SCOPED_TRACE(c.rate);
        EXPECT_EQ(BaudItemIndex(kRates, c.rate), c.index);
        PortSettings s;
        s.OnPortBaudRate(c.rate);
        s.OnHardwareBaudRate(c.rate);
        EXPECT_EQ(s.m_currentPortBaud, c.rate);
        EXPECT_EQ(s.m_desiredPortBaud, c.rate);
        EXPECT_EQ(s.m_currentHardwareBaud, c.rate);
        EXPECT_EQ(s.m_desiredHardwareBaud, c.rate);
    }
}

TEST(PortSettings, PickingAPortRateSetsBothDesiredRatesAndNotSelectedChangesNothing)
{
    PortSettings s;
    s.OnPortBaudRate(115200);
    s.OnHardwareBaudRate(4800);
    // Rate 0 is the not-selected item: the call returns false, and the desired rates keep 115200
    // and 4800.
    EXPECT_FALSE(s.OnPortBaudSelect(0));
    EXPECT_EQ(s.m_desiredPortBaud, 115200);
    EXPECT_EQ(s.m_desiredHardwareBaud, 4800);
    // A real pick gives the hardware rate the same value as the port rate, while the current
    // members keep the reported rates.
    EXPECT_TRUE(s.OnPortBaudSelect(38400));
    EXPECT_EQ(s.m_desiredPortBaud, 38400);
    EXPECT_EQ(s.m_desiredHardwareBaud, 38400);
    EXPECT_EQ(s.m_currentPortBaud, 115200);
    EXPECT_EQ(s.m_currentHardwareBaud, 4800);

    // The stored P-code is the box index minus one, so index 3 stores 2; index 0, not selected, is
    // ignored and 2 stays; index 1 stores 0.
    s.OnPCodeSelect(3);
    EXPECT_EQ(s.m_desiredPCode, 2);
    s.OnPCodeSelect(0);
    EXPECT_EQ(s.m_desiredPCode, 2);
    s.OnPCodeSelect(1);
    EXPECT_EQ(s.m_desiredPCode, 0);
}

TEST(PortSettings, SessionOnlyComparesAndRemovesWholeTokens)
{
    struct Case {
        const char* what;
        std::string text;
        uint32_t id;
        bool holds;
        std::string with;
        std::string without;
    };
    // A token is the identifier in lower-case hex with no leading zeros, followed by one blank.
    // Matching is by whole token, so 0x1 never matches inside "21" or "121". A text missing its
    // last blank gets one when rewritten: "21" becomes "21 1 " or "21 ".
    const Case cases[] = {
        {"the empty text", "", 0x1, false, "1 ", ""},
        {"0x1 is not inside 0x21", "21 ", 0x1, false, "21 1 ", "21 "},
        {"0x21 is not inside 0x1", "1 ", 0x21, false, "1 21 ", "1 "},
        {"0x1 among 0x21 and 0x121", "21 1 121 ", 0x1, true, "21 1 121 ", "21 121 "},
        {"one of several removed, the others keep their order", "a 12ab c0ffee ", 0x12AB, true, "a 12ab c0ffee ",
         "a c0ffee "},
        {"every occurrence removed", "5 7 5 ", 0x5, true, "5 7 5 ", "7 "},
        {"identifier 0 is its own token", "10 a0 ", 0x0, false, "10 a0 0 ", "10 a0 "},
        {"identifier 0 listed", "10 0 ", 0x0, true, "10 0 ", "10 "},
        {"a value without its last blank", "21", 0x1, false, "21 1 ", "21 "},
        {"the whole 32 bits in lower case", "", 0xC0FFEE42, false, "c0ffee42 ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SessionOnlyHolds(c.text, c.id), c.holds);
        EXPECT_EQ(SessionOnlyWith(c.text, c.id), c.with);
        EXPECT_EQ(SessionOnlyWithout(c.text, c.id), c.without);
    }
    // Zero gives the token "0 ", not an empty token.
    EXPECT_EQ(SessionOnlyToken(0x12AB), "12ab ");
    EXPECT_EQ(SessionOnlyToken(0), "0 ");
}

TEST(PortSettings, ApplySendsEachSettingWhoseCurrentAndDesiredValuesDiffer)
{
    constexpr uint32_t kId = 0x21;
    struct Case {
        const char* what;
        PortSettings s;
        std::string sessionOnly;
        std::vector<std::string> requests;
        std::optional<std::string> newSessionOnly;
    };
    // Hardware goes out before port when both differ, and a rate outside the list is sent as it
    // is. A desired P-code 2 appends the token unless it is already listed; 0 removes only that
    // token; 1 leaves the text. std::nullopt means the caller keeps its text.
    const Case cases[] = {
        {"nothing differs", {115200, 115200, 4800, 4800, -1, -1}, "", {}, std::nullopt},
        {"a new port rate: hardware, then port, same rate", {115200, 38400, 115200, 38400, -1, -1}, "",
         {"hardware 38400", "port 38400"}, std::nullopt},
        {"only the hardware rate", {38400, 38400, 4800, 38400, 0, 0}, "", {"hardware 38400"}, std::nullopt},
        {"a rate outside the list goes out as it is", {0, 14400, 0, 0, -1, -1}, "", {"port 14400"}, std::nullopt},
        {"temporary P-code appends the token", {0, 0, 0, 0, -1, 2}, "1 ", {"pcode 2"}, "1 21 "},
        {"temporary P-code already listed leaves the text", {0, 0, 0, 0, 0, 2}, "21 ", {"pcode 2"}, std::nullopt},
        {"P-code 0 for a listed gateway removes only its token", {0, 0, 0, 0, 2, 0}, "1 21 121 ", {"pcode 0"},
         "1 121 "},
        {"P-code 1 for an unlisted gateway leaves the text", {0, 0, 0, 0, -1, 1}, "1 ", {"pcode 1"}, std::nullopt},
        {"rates and the P-code in that order", {115200, 57600, 115200, 57600, 1, 2}, "",
         {"hardware 57600", "port 57600", "pcode 2"}, "21 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PortSettings::ApplyPlan plan = c.s.Apply(c.sessionOnly, kId);
        EXPECT_EQ(Describe(plan.requests), c.requests);
        EXPECT_EQ(plan.sessionOnly, c.newSessionOnly);
    }
}

TEST(PortSettings, ApplyTwiceAppendsTheTokenOnce)
{
    PortSettings s;
    s.OnPCodeSelect(3);
    std::string text;
    for (int press = 0; press < 3; ++press) {
        // Apply leaves the current P-code as it was, so each of the three presses plans "pcode 2"
        // again.
        const PortSettings::ApplyPlan plan = s.Apply(text, 0x12AB);
        EXPECT_EQ(Describe(plan.requests), std::vector<std::string>{"pcode 2"});
        // Only the first press returns a text; later presses find the token listed and return
        // nullopt, so "12ab " appears once.
        if (plan.sessionOnly)
            text = *plan.sessionOnly;
    }
    EXPECT_EQ(text, "12ab ");
}

TEST(PortSettings, APCodeReportShowsTheTruthAndResendsTheTemporaryPCodeWithoutALoop)
{
    struct Case {
        const char* what;
        PortSettings before;
        int32_t value;
        bool listed;
        bool setPending;
        int index;
        bool resend;
        int32_t current;
        int32_t desired;
    };
    // The shown index is always the reported value plus one. An unlisted gateway leaves both
    // members untouched. A listed one takes the value as current and desired 2, and asks for a
    // resend when the value is not 2 and no set is pending; so a report that arrives while a set
    // waits or runs triggers no second set.
    const Case cases[] = {
        {"unlisted: the item of the value, members kept", {0, 0, 0, 0, -1, -1}, 1, false, false, 2, false, -1, -1},
        {"unlisted with a pick kept", {0, 0, 0, 0, -1, 0}, 1, false, false, 2, false, -1, 0},
        {"unlisted gateway in temporary mode", {0, 0, 0, 0, -1, -1}, 2, false, false, 3, false, -1, -1},
        {"listed and confirmed", {0, 0, 0, 0, -1, 2}, 2, true, false, 3, false, 2, 2},
        {"listed, reports 0 (a restart): 2 again, the box tells the truth", {0, 0, 0, 0, 2, 2}, 0, true, false, 1,
         true, 0, 2},
        {"listed, reports 1", {0, 0, 0, 0, -1, -1}, 1, true, false, 2, true, 1, 2},
        {"listed, reports 0 while a set waits or runs: no second set", {0, 0, 0, 0, -1, 2}, 0, true, true, 1, false,
         0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PortSettings s = c.before;
        const PortSettings::PCodeShown shown = s.OnPortPCode(c.value, c.listed, c.setPending);
        EXPECT_EQ(shown.index, c.index);
        EXPECT_EQ(shown.resend, c.resend);
        EXPECT_EQ(s.m_currentPCode, c.current);
        EXPECT_EQ(s.m_desiredPCode, c.desired);
    }
}
