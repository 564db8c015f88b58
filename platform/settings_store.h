// The user's settings: named values in named sections, kept between runs. A value is a text, an
// integer or a binary block. Integers are kept as decimal text, so an integer reads back as its
// text and a text that is a whole decimal number reads as an integer. Texts are UTF-8 (paths and
// names as Linux gives them): a text that is not valid UTF-8 is refused.
//
// The program installs one store (QtSettingsStore in qt/) before any window exists; tests install an
// InMemorySettingsStore. Reads of a missing value give nothing, so a caller can tell it from an empty
// text; a value that is not of the kind asked for reads as missing. Writes and deletions report
// whether the store took them: a store that fails keeps the values it had.
//
// A stored file may also hold a value of none of these kinds (one written by hand, say). It reads
// as missing, but it is there: it can be found, copied and compared as it is, so that what cannot
// be read need not be lost.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

class SettingsStore {
public:
    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    virtual ~SettingsStore() = default;

    virtual std::optional<std::string> ReadString(std::string_view section, std::string_view name) const = 0;
    virtual std::optional<std::vector<uint8_t>> ReadBinary(std::string_view section, std::string_view name) const = 0;
    // Missing when the value is not a whole decimal number in range.
    std::optional<int64_t> ReadInteger(std::string_view section, std::string_view name) const;

    bool WriteString(std::string_view section, std::string_view name, std::string_view value);
    virtual bool WriteBinary(std::string_view section, std::string_view name, std::span<const uint8_t> value) = 0;
    bool WriteInteger(std::string_view section, std::string_view name, int64_t value);

    // Whether a value is there, whatever its kind, even one that reads as none of the kinds.
    virtual bool Contains(std::string_view section, std::string_view name) const;
    // Writes the value there is, whatever its kind, under another name too, as it is; false when
    // there is none or the write is refused.
    virtual bool CopyValue(std::string_view section, std::string_view name, std::string_view toSection,
                           std::string_view toName);
    // Whether both values are there and the same, of the same kind.
    virtual bool SameValue(std::string_view section, std::string_view name, std::string_view otherSection,
                           std::string_view otherName) const;

    // Deleting what does not exist succeeds.
    virtual bool DeleteValue(std::string_view section, std::string_view name) = 0;
    // Removes the section with every value in it.
    virtual bool DeleteSection(std::string_view section) = 0;

    // Where the values are kept, as the user would look for them (a file's path). Empty for a store
    // with no place at all (no configuration folder), which reads no value, refuses every write and
    // deletion, and says why in ReadFailure.
    virtual std::string Location() const = 0;
    // Why the last write or deletion that failed was refused, in the system's words.
    virtual std::string LastFailure() const = 0;
    // Where a stored file whose contents could not be read was put aside when the store started
    // afresh; empty when nothing was.
    virtual std::string DamagedCopy() const { return {}; }
    // Why the stored file could not be opened at start, in the system's words; empty when it could
    // be, or when there was none. Such a file is left as it is: the store starts with no values and
    // refuses every write and deletion, so that the file is never written over.
    virtual std::string ReadFailure() const { return {}; }

protected:
    // Called with valid UTF-8 only.
    virtual bool StoreString(std::string_view section, std::string_view name, std::string_view value) = 0;
};

bool IsValidUtf8(std::string_view text);

// Holds everything in memory; for tests. FailWrites makes every later write and deletion fail
// without changing anything, as a store on a full or read-only disk would; FailReadAtStart makes it
// a store whose file could not be opened (which also fails every write).
class InMemorySettingsStore final : public SettingsStore {
public:
    using Value = std::variant<std::string, std::vector<uint8_t>>;

    std::optional<std::string> ReadString(std::string_view section, std::string_view name) const override;
    std::optional<std::vector<uint8_t>> ReadBinary(std::string_view section, std::string_view name) const override;
    bool WriteBinary(std::string_view section, std::string_view name, std::span<const uint8_t> value) override;
    bool DeleteValue(std::string_view section, std::string_view name) override;
    bool DeleteSection(std::string_view section) override;
    std::string Location() const override { return "memory"; }
    std::string LastFailure() const override { return m_failWrites ? "writes are refused" : ""; }
    std::string ReadFailure() const override { return m_readFailure; }

    void FailWrites(bool fail) { m_failWrites = fail; }
    void FailReadAtStart(std::string why)
    {
        m_readFailure = std::move(why);
        m_failWrites = true;
    }
    bool HasSection(std::string_view section) const;
    std::size_t ValueCount() const;

private:
    bool StoreString(std::string_view section, std::string_view name, std::string_view value) override;
    const Value* Find(std::string_view section, std::string_view name) const;

    std::map<std::string, std::map<std::string, Value, std::less<>>, std::less<>> m_sections;
    bool m_failWrites = false;
    std::string m_readFailure;
};

// The store of the process: installed by the application (or a test) before any window reads a
// setting. Null when none is installed.
SettingsStore* CurrentSettingsStore();
void SetCurrentSettingsStore(SettingsStore* store);

// Installs a store for one scope and restores the previous one after it.
class ScopedSettingsStore {
public:
    explicit ScopedSettingsStore(SettingsStore& store);
    ~ScopedSettingsStore();
    ScopedSettingsStore(const ScopedSettingsStore&) = delete;
    ScopedSettingsStore& operator=(const ScopedSettingsStore&) = delete;

private:
    SettingsStore* m_previous;
};

}  // namespace platform
