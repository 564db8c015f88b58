/*
 * Reads and writes each key's value on whichever store is installed, looking it up again on every
 * call. With no store installed, a read gives nothing (a text key falls back to its missingText
 * when it has one), and every write, delete and Contains returns false.
 */
#include "ui/common/settings_keys.h"

namespace ui::settings {

std::optional<std::string> ReadText(const Key& key)
{
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    std::optional<std::string> value;
    if (store)
        value = store->ReadString(key.section, key.name);
    // A key that has missingText never reads as missing; kLogFileLocation reads "" when unset, but
    // kVersion stays nothing.
    if (!value && key.missingText)
        value = std::string(*key.missingText);
    return value;
}

std::optional<std::vector<uint8_t>> ReadBinary(const Key& key)
{
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    // Binary keys have no fallback, so an unset value stays nothing.
    return store ? store->ReadBinary(key.section, key.name) : std::nullopt;
}

bool WriteText(const Key& key, std::string_view value)
{
    platform::SettingsStore* store = platform::CurrentSettingsStore();
    return store && store->WriteString(key.section, key.name, value);
}

bool WriteBinary(const Key& key, std::span<const uint8_t> value)
{
    platform::SettingsStore* store = platform::CurrentSettingsStore();
    return store && store->WriteBinary(key.section, key.name, value);
}

bool Delete(const Key& key)
{
    platform::SettingsStore* store = platform::CurrentSettingsStore();
    return store && store->DeleteValue(key.section, key.name);
}

bool Contains(const Key& key)
{
    const platform::SettingsStore* store = platform::CurrentSettingsStore();
    return store && store->Contains(key.section, key.name);
}

bool DeleteSession()
{
    platform::SettingsStore* store = platform::CurrentSettingsStore();
    // Drops the whole "Session" section in one call; "Session.damaged" is a different section and
    // is left as it is.
    return store && store->DeleteSection(kSessionSection);
}

}  // namespace ui::settings
