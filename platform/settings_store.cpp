/*
 * Builds the kind-independent parts of SettingsStore on its virtual reads and writes, the
 * in-memory store used by tests, and the process-wide current-store slot. Integers travel as text:
 * WriteInteger formats decimal and goes through WriteString, whose UTF-8 check guards the
 * protected StoreString, and ReadInteger parses what ReadString returns. Contains, CopyValue and
 * SameValue see a value by trying text first, then binary. InMemorySettingsStore keeps a map from
 * section to a map from name to value, and m_failWrites is checked before every change.
 * ScopedSettingsStore saves the current store and restores it around a scope.
 */
#include "platform/settings_store.h"

#include "platform/utf8.h"

#include <charconv>

namespace platform {

std::optional<int64_t> SettingsStore::ReadInteger(std::string_view section, std::string_view name) const
{
    const auto text = ReadString(section, name);
    // A missing value and an empty text both read as no integer.
    if (!text || text->empty())
        return std::nullopt;
    int64_t value = 0;
    const char* end = text->data() + text->size();
    // The whole text must be consumed. "42" gives 42, "42x" stops at 'x' and gives nothing, and
    // "+5", " 5" or a value past the int64_t range fail inside from_chars.
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

bool SettingsStore::WriteString(std::string_view section, std::string_view name, std::string_view value)
{
    // The short-circuit keeps invalid UTF-8 from ever reaching StoreString, which holds that
    // method's precondition; such a write returns false and changes nothing.
    return IsValidUtf8(value) && StoreString(section, name, value);
}

bool SettingsStore::WriteInteger(std::string_view section, std::string_view name, int64_t value)
{
    // to_string writes plain decimal, for example -7 as "-7", which ReadInteger parses back
    // exactly.
    return WriteString(section, name, std::to_string(value));
}

namespace {

using Either = std::variant<std::string, std::vector<uint8_t>>;

// The value there is, of a kind the store reads; a store that keeps values of other kinds too
// finds, copies and compares those itself.
std::optional<Either> ReadEither(const SettingsStore& store, std::string_view section, std::string_view name)
{
    // Text is tried before binary, so the kind found first decides how the value is copied and
    // compared.
    if (auto text = store.ReadString(section, name))
        return Either(std::move(*text));
    if (auto bytes = store.ReadBinary(section, name))
        return Either(std::move(*bytes));
    return std::nullopt;
}

}  // namespace

bool SettingsStore::Contains(std::string_view section, std::string_view name) const
{
    return ReadEither(*this, section, name).has_value();
}

bool SettingsStore::CopyValue(std::string_view section, std::string_view name, std::string_view toSection,
                              std::string_view toName)
{
    const std::optional<Either> value = ReadEither(*this, section, name);
    if (!value)
        return false;
    // The copy keeps its kind: text is written again through WriteString, which checks its UTF-8
    // once more, and bytes go through WriteBinary.
    if (const auto* text = std::get_if<std::string>(&*value))
        return WriteString(toSection, toName, *text);
    return WriteBinary(toSection, toName, std::get<std::vector<uint8_t>>(*value));
}

bool SettingsStore::SameValue(std::string_view section, std::string_view name, std::string_view otherSection,
                              std::string_view otherName) const
{
    const std::optional<Either> value = ReadEither(*this, section, name);
    // The leading test is needed because two missing values compare equal as empty optionals.
    // Variant equality compares the kind first, so text "1" and the byte block {'1'} differ.
    return value && value == ReadEither(*this, otherSection, otherName);
}

bool IsValidUtf8(std::string_view text)
{
    // An empty text is valid because the loop never runs. The first sequence Next rejects ends the
    // check with false.
    for (std::size_t at = 0; at < text.size();)
        if (!utf8::Next(text, at))
            return false;
    return true;
}

const InMemorySettingsStore::Value* InMemorySettingsStore::Find(std::string_view section, std::string_view name) const
{
    // The transparent std::less<> comparators let string_view keys be looked up without building a
    // std::string.
    const auto values = m_sections.find(section);
    if (values == m_sections.end())
        return nullptr;
    const auto value = values->second.find(name);
    return value == values->second.end() ? nullptr : &value->second;
}

std::optional<std::string> InMemorySettingsStore::ReadString(std::string_view section, std::string_view name) const
{
    const Value* value = Find(section, name);
    // A binary value under this name reads as missing text, not as an error.
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(*value);
}

std::optional<std::vector<uint8_t>> InMemorySettingsStore::ReadBinary(std::string_view section,
                                                                      std::string_view name) const
{
    const Value* value = Find(section, name);
    if (!value || !std::holds_alternative<std::vector<uint8_t>>(*value))
        return std::nullopt;
    return std::get<std::vector<uint8_t>>(*value);
}

bool InMemorySettingsStore::StoreString(std::string_view section, std::string_view name, std::string_view value)
{
    // The flag is checked before any change, so a failing store keeps exactly the values it had.
    if (m_failWrites)
        return false;
    // operator[] creates the section and the name on the first write and replaces a value of
    // either kind.
    m_sections[std::string(section)][std::string(name)] = std::string(value);
    return true;
}

bool InMemorySettingsStore::WriteBinary(std::string_view section, std::string_view name,
                                        std::span<const uint8_t> value)
{
    if (m_failWrites)
        return false;
    m_sections[std::string(section)][std::string(name)] = std::vector<uint8_t>(value.begin(), value.end());
    return true;
}

bool InMemorySettingsStore::DeleteValue(std::string_view section, std::string_view name)
{
    if (m_failWrites)
        return false;
    const auto values = m_sections.find(section);
    if (values != m_sections.end()) {
        if (const auto value = values->second.find(name); value != values->second.end())
            values->second.erase(value);
        // A section left empty is removed, so HasSection reports only sections that still hold a
        // value.
        if (values->second.empty())
            m_sections.erase(values);
    }
    return true;
}

bool InMemorySettingsStore::DeleteSection(std::string_view section)
{
    if (m_failWrites)
        return false;
    // Deleting a section that is not there still succeeds.
    if (const auto values = m_sections.find(section); values != m_sections.end())
        m_sections.erase(values);
    return true;
}

bool InMemorySettingsStore::HasSection(std::string_view section) const
{
    return m_sections.contains(section);
}

std::size_t InMemorySettingsStore::ValueCount() const
{
    std::size_t count = 0;
    for (const auto& [section, values] : m_sections)
        count += values.size();
    return count;
}

namespace {

SettingsStore*& Current()
{
    // A function-local static pointer is null until SetCurrentSettingsStore sets it, whatever
    // order other statics start in.
    static SettingsStore* store = nullptr;
    return store;
}

}  // namespace

SettingsStore* CurrentSettingsStore()
{
    return Current();
}

void SetCurrentSettingsStore(SettingsStore* store)
{
    Current() = store;
}

// The previous store is captured before the new one is installed, so nested scopes restore in
// reverse order.
ScopedSettingsStore::ScopedSettingsStore(SettingsStore& store) : m_previous(CurrentSettingsStore())
{
    SetCurrentSettingsStore(&store);
}

ScopedSettingsStore::~ScopedSettingsStore()
{
    SetCurrentSettingsStore(m_previous);
}

}  // namespace platform
