// The "Port Config" part of the hardware configuration view without its widgets: the items of the
// baud boxes, the current (last reported) and desired (chosen) port rate, hardware rate and
// P-code, the requests Apply sends for them, and the "Session-only" list of the gateways whose
// P-code the user made temporarily active.
#pragma once

#include "ui/views/hwconfig/hwconfig_requests.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// " - NOT SELECTED - " (0), then one "%d" item per rate.
struct BaudItem {
    std::string text;
    int32_t rate = 0;
};
std::vector<BaudItem> BaudItems(std::span<const int32_t> rates);
// The item of the rate; 0, " - NOT SELECTED - ", for 0 and for a rate not in the list.
int BaudItemIndex(std::span<const int32_t> rates, int32_t rate);

// "Session-only" holds one token per gateway, its device identifier as "%x " (lower-case hex and a
// blank). Tokens are compared whole: identifiers 0x1 and 0x21 never match each other.
std::string SessionOnlyToken(uint32_t deviceId);
bool SessionOnlyHolds(std::string_view text, uint32_t deviceId);
// The text with the gateway's token at the end, unless it is already there.
std::string SessionOnlyWith(std::string_view text, uint32_t deviceId);
// The text without any token of the gateway; the others keep their order.
std::string SessionOnlyWithout(std::string_view text, uint32_t deviceId);

// The P-code box's item: the P-code plus 1; item 0 is "- NOT SELECTED -".
inline constexpr int kPCodeNotSelected = 0;

struct PortSettings {
    int32_t m_currentPortBaud = 0;
    int32_t m_desiredPortBaud = 0;
    int32_t m_currentHardwareBaud = 0;
    int32_t m_desiredHardwareBaud = 0;
    int32_t m_currentPCode = -1;  // -1: none known
    int32_t m_desiredPCode = -1;  // -1: none chosen

    // The gateway reported a rate: it becomes current and desired.
    void OnPortBaudRate(int32_t rate);
    void OnHardwareBaudRate(int32_t rate);
    // The user picked the port box's item holding the rate: both desired rates take it, and the
    // result is true. 0, " - NOT SELECTED - ", changes nothing.
    bool OnPortBaudSelect(int32_t rate);
    // The user picked a P-code item; item 0 changes nothing.
    void OnPCodeSelect(int index);

    struct PCodeShown {
        int index = kPCodeNotSelected;  // the item to select
        bool resend = false;            // set the temporary P-code again
    };
    // The gateway reported the P-code in force. A listed gateway wants the temporary P-code: a
    // report of it confirms it; another value is the truth to show, and the temporary P-code is
    // set again unless a set is already waiting or running (whose own reply this may be), so a
    // gateway that keeps answering another value never makes a loop. An unlisted gateway's report
    // only selects its item; the members stay, so Apply sends a P-code only when one was picked.
    PCodeShown OnPortPCode(int32_t value, bool listed, bool setPending);

    struct ApplyPlan {
        RequestPlan requests;
        // The new "Session-only" text when it changes.
        std::optional<std::string> sessionOnly;
    };
    // Apply's port part: set the hardware rate, then the port rate, where desired and current
    // differ; then, where the P-code differs, the gateway's "Session-only" token follows the
    // desired P-code and the P-code is set. The current values change only by reports.
    ApplyPlan Apply(std::string_view sessionOnly, uint32_t deviceId) const;
};
