// The settings store on QSettings: the program's settings live under the organisation "Zelvane"
// and the executable's name (~/.config/Zelvane/<executable>.conf), one group per section. Only that
// file is opened: never the organisation's file beside it nor the system's under XDG_CONFIG_DIRS,
// so that no other file's values or faults reach the program, nor can such a file hold it up.
// Every write is flushed at once, so its result says whether the file took it.
//
// A stored file whose contents cannot be read (damaged, or not a settings file at all) would
// refuse every later save; it is moved aside whole to "<file>.damaged" and the store starts with
// no values. So is one that QSettings would read a value of across lines (ini_text.h: a value cut
// before its closing quote takes the keys below it), which the next save would write over. A file
// that is there but cannot be opened (one the user may not read) is not damaged: it is left as it
// is, and the store starts with no values and refuses every write (ReadFailure).
#pragma once

#include "platform/settings_store.h"

#include <QString>

#include <memory>

class QSettings;
class QVariant;

namespace platform {

class QtSettingsStore final : public SettingsStore {
public:
    // The program's own settings, the store the program starts with; needs the application name
    // (the QCoreApplication gives the executable's name unless someone changed it). The file is
    // "<executable>.conf" in UserConfigFolder() (documents_folder.h), beside the port map. No other
    // file is opened to find it. With no configuration folder there is no file: the store reads no
    // value, refuses every write, has no Location() and gives the reason as its ReadFailure().
    QtSettingsStore();
    // Settings in one file of the given path; an empty path is no file, as above.
    explicit QtSettingsStore(const QString& fileName);
    ~QtSettingsStore() override;

    std::optional<std::string> ReadString(std::string_view section, std::string_view name) const override;
    std::optional<std::vector<uint8_t>> ReadBinary(std::string_view section, std::string_view name) const override;
    bool WriteBinary(std::string_view section, std::string_view name, std::span<const uint8_t> value) override;
    bool Contains(std::string_view section, std::string_view name) const override;
    bool CopyValue(std::string_view section, std::string_view name, std::string_view toSection,
                   std::string_view toName) override;
    bool SameValue(std::string_view section, std::string_view name, std::string_view otherSection,
                   std::string_view otherName) const override;
    bool DeleteValue(std::string_view section, std::string_view name) override;
    bool DeleteSection(std::string_view section) override;
    std::string Location() const override;
    std::string LastFailure() const override { return m_lastFailure; }
    std::string DamagedCopy() const override { return m_damagedCopy; }
    std::string ReadFailure() const override { return m_readFailure; }

    QString FileName() const;

private:
    bool StoreString(std::string_view section, std::string_view name, std::string_view value) override;
    QVariant Value(std::string_view section, std::string_view name) const;
    bool Flush();
    void JudgeTheStoredFile();
    void PutAside();
    bool RefusedForWhatCouldNotBeRead();

    std::unique_ptr<QSettings> m_settings;  // null when there is no file
    std::string m_lastFailure;
    std::string m_damagedCopy;
    std::string m_readFailure;
};

}  // namespace platform
