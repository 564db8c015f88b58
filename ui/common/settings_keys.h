// Every value the program keeps in the settings store, with what a missing value reads as. Windows
// read and write their values through these keys only, on the store the application installed
// (platform::CurrentSettingsStore).
#pragma once

#include "platform/settings_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ui::settings {

enum class ValueKind { Text, Binary };

struct Key {
    std::string_view section;
    std::string_view name;
    ValueKind kind;
    // What a missing text reads as; none where a missing value must stay distinguishable.
    std::optional<std::string_view> missingText;
};

inline constexpr std::string_view kSessionSection = "Session";

// The running program's version text; a session is restored only when it matches, and a missing
// value matches nothing, not even an empty version.
inline constexpr Key kVersion{kSessionSection, "Version", ValueKind::Text, std::nullopt};
// The log directory, empty when it did not exist at save.
inline constexpr Key kLogFileLocation{kSessionSection, "LogFileLocation", ValueKind::Text, ""};
// The session blob: the application's, the main frame's and every connection frame's record.
inline constexpr Key kSessionData{kSessionSection, "Data", ValueKind::Binary, std::nullopt};
// Device identifiers, each "%x ", of the gateways whose P-code is temporarily active for this program.
inline constexpr Key kSessionOnly{kSessionSection, "Session-only", ValueKind::Text, ""};
// When the receive-all notice last showed: seconds since 1970 UTC, 8 bytes little-endian.
inline constexpr Key kShowTime{kSessionSection, "Show-Time", ValueKind::Binary, std::nullopt};

// The width of each connection frame's split client at the save, each "%d " in the blob's frame
// order (ui/session/codec/split_clients.h).
inline constexpr Key kSplitClients{kSessionSection, "Split-Clients", ValueKind::Text, ""};

inline constexpr Key kAllKeys[] = {kVersion, kLogFileLocation, kSessionData, kSessionOnly, kShowTime, kSplitClients};

// Blobs that could not be read whole, kept aside before a save replaces them: "Data", then "Data.2",
// "Data.3" and on, each as it was stored (a binary value, or whatever else stood in its place).
// Not part of the session, so answering "NO" keeps them.
inline constexpr std::string_view kDamagedSessionSection = "Session.damaged";

// Reads from the installed store; with none installed every value is missing and writes fail.
std::optional<std::string> ReadText(const Key& key);
std::optional<std::vector<uint8_t>> ReadBinary(const Key& key);
bool WriteText(const Key& key, std::string_view value);
bool WriteBinary(const Key& key, std::span<const uint8_t> value);
bool Delete(const Key& key);
// Whether the store holds a value under the key, even one that is not of the key's kind.
bool Contains(const Key& key);
// Removes the whole session section: every value above.
bool DeleteSession();

}  // namespace ui::settings
