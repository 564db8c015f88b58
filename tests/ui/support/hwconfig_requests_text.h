// The requests of the hardware configuration view as its tests name them.
#pragma once

#include "link/commands/command.h"
#include "link/commands/gateway_requests.h"
#include "resources/strings/string_table.h"

#include <cstdio>
#include <string>

namespace hwconfig_test {

// A request the view queued, as the command log names it, with the PGN and words of a PGN change.
inline std::string Describe(const Command& command)
{
    std::string text(LoadResourceString(command.GetNameId()));
    if (const auto* pgn = dynamic_cast<const CPGNDataRequest*>(&command);
        pgn != nullptr && pgn->m_code == PGNDataRequest_e::SetPGNEnable) {
        char words[96];
        std::snprintf(words, sizeof words, " %u {%u %u %u %X %X}", pgn->m_pgn, pgn->m_entry.desired,
                      pgn->m_entry.state, pgn->m_entry.display, pgn->m_entry.word1, pgn->m_entry.word2);
        text += words;
    }
    return text;
}

inline bool IsViewRequest(const Command& command)
{
    return dynamic_cast<const CPGNDataRequest*>(&command) || dynamic_cast<const CBaudRateRequest*>(&command) ||
           dynamic_cast<const CPortPCodeRequest*>(&command);
}

}  // namespace hwconfig_test
