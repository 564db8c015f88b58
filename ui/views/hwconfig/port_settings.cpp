/*
 * Keeps Port Config as current values, reported by the gateway, and desired values, chosen by the
 * user, and builds the requests Apply sends. Report handlers set both values, which leaves nothing
 * pending; selections change only the desired one. Also builds the baud box items and edits a
 * session-only text of blank-separated lowercase hex device ids.
 */
#include "ui/views/hwconfig/port_settings.h"

#include "link/model/device.h"

#include <boost/format.hpp>

#include <algorithm>

std::vector<BaudItem> BaudItems(std::span<const int32_t> rates)
{
    // Item 0 is the placeholder with rate 0, so item i+1 holds rates[i].
    std::vector<BaudItem> items{{" - NOT SELECTED - ", 0}};
    for (int32_t rate : rates)
        items.push_back({(boost::format("%d") % rate).str(), rate});
    return items;
}

int BaudItemIndex(std::span<const int32_t> rates, int32_t rate)
{
    if (rate == 0)
        return 0;
    const auto it = std::find(rates.begin(), rates.end(), rate);
    // With rates {4800, 9600, 38400}, rate 9600 gives index 2; a rate that is not listed gives 0,
    // the placeholder.
    return it == rates.end() ? 0 : static_cast<int>(it - rates.begin()) + 1;
}

namespace {

// Calls visit with each blank-separated token of the text.
template <class Visit>
void ForEachToken(std::string_view text, Visit visit)
{
    size_t start = 0;
    while (start < text.size()) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        // find returns npos for the last token, and min clamps that to the text's end.
        const size_t end = std::min(text.find(' ', start), text.size());
        visit(text.substr(start, end - start));
        start = end;
    }
}

// Lowercase hex without a prefix; for example, 255 gives "ff".
std::string Hex(uint32_t deviceId) { return (boost::format("%x") % deviceId).str(); }

}  // namespace

std::string SessionOnlyToken(uint32_t deviceId) { return Hex(deviceId) + ' '; }

bool SessionOnlyHolds(std::string_view text, uint32_t deviceId)
{
    const std::string hex = Hex(deviceId);
    bool found = false;
    // Whole tokens are compared, so id 0x1 does not match the token "1f".
    ForEachToken(text, [&](std::string_view token) { found = found || token == hex; });
    return found;
}

std::string SessionOnlyWith(std::string_view text, uint32_t deviceId)
{
    std::string result(text);
    if (SessionOnlyHolds(text, deviceId))
        return result;
    // A value that lost its last blank must not glue the new token to the one before it.
    if (!result.empty() && result.back() != ' ')
        result += ' ';
    return result + SessionOnlyToken(deviceId);
}

std::string SessionOnlyWithout(std::string_view text, uint32_t deviceId)
{
    const std::string hex = Hex(deviceId);
    std::string result;
    // The text is rebuilt with each kept token followed by one blank, so removing the only id
    // leaves an empty string.
    ForEachToken(text, [&](std::string_view token) {
        if (token != hex)
            result.append(token).append(" ");
    });
    return result;
}

void PortSettings::OnPortBaudRate(int32_t rate)
{
    m_currentPortBaud = rate;
    m_desiredPortBaud = rate;
}

void PortSettings::OnHardwareBaudRate(int32_t rate)
{
    m_currentHardwareBaud = rate;
    m_desiredHardwareBaud = rate;
}

bool PortSettings::OnPortBaudSelect(int32_t rate)
{
    // Rate 0 is the placeholder: it returns false and changes nothing. Any other rate also becomes
    // the desired hardware rate.
    if (rate == 0)
        return false;
    m_desiredPortBaud = rate;
    m_desiredHardwareBaud = rate;
    return true;
}

void PortSettings::OnPCodeSelect(int index)
{
    // The placeholder index leaves the choice unchanged; otherwise box index 1 maps to P-code 0.
    if (index != kPCodeNotSelected)
        m_desiredPCode = index - 1;
}

PortSettings::PCodeShown PortSettings::OnPortPCode(int32_t value, bool listed, bool setPending)
{
    // The box index is the value plus one. For a device not in the session-only text nothing is
    // stored, and resend stays false.
    PCodeShown shown{value + 1, false};
    if (!listed)
        return shown;
    m_currentPCode = value;
    // A listed device's desired P-code becomes kTemporaryPCode. resend is true when the gateway
    // reports another value and no set request is already waiting.
    m_desiredPCode = kTemporaryPCode;
    shown.resend = value != kTemporaryPCode && !setPending;
    return shown;
}

PortSettings::ApplyPlan PortSettings::Apply(std::string_view sessionOnly, uint32_t deviceId) const
{
    ApplyPlan plan;
    // The gateway answers a new port rate at the old one and then hears only the new one, so the
    // hardware rate goes first, while it can still be heard and answered.
    if (m_currentHardwareBaud != m_desiredHardwareBaud) {
        PlannedRequest request = PlannedRequest::BaudRate(BaudRateRequest_e::SetHardwareBaud);
        request.value = m_desiredHardwareBaud;
        plan.requests.push_back(request);
    }
    if (m_currentPortBaud != m_desiredPortBaud) {
        PlannedRequest request = PlannedRequest::BaudRate(BaudRateRequest_e::SetPortBaud);
        request.value = m_desiredPortBaud;
        plan.requests.push_back(request);
    }
    // The P-code part runs only when it changed. The session-only text gains the id when the
    // temporary code is chosen, and loses it when another code is chosen; otherwise it keeps its
    // default value in ApplyPlan.
    if (m_currentPCode == m_desiredPCode)
        return plan;
    const bool listed = SessionOnlyHolds(sessionOnly, deviceId);
    if (m_desiredPCode == kTemporaryPCode && !listed)
        plan.sessionOnly = SessionOnlyWith(sessionOnly, deviceId);
    else if (m_desiredPCode != kTemporaryPCode && listed)
        plan.sessionOnly = SessionOnlyWithout(sessionOnly, deviceId);
    plan.requests.push_back(SetPCodeRequest(m_desiredPCode));
    return plan;
}
