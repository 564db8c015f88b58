// Folders of a test's (or a benchmark's) own under /tmp, removed with everything in them.
#pragma once

#include "tests/support/scoped_environment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testing_support {

class TemporaryFolder {
public:
    // Throws when the folder cannot be made.
    explicit TemporaryFolder(const std::string& prefix = "keelsight")
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// A ports folder of its own, named by KEELSIGHT_PORTS_DIR while it lives; the variable then gets
// its old value back.
class TemporaryPortsFolder {
public:
    TemporaryPortsFolder() : m_folder("keelsight-ports") { m_environment.Set("KEELSIGHT_PORTS_DIR", m_folder.Path()); }

    const std::string& Path() const { return m_folder.Path(); }
    // Gives port `port` ("COMn") to the device at target.
    void Link(int port, const std::string& target) const
    {
        std::filesystem::create_symlink(target, Path() + "/COM" + std::to_string(port));
    }

private:
    TemporaryFolder m_folder;
    ScopedEnvironment m_environment;
};

}  // namespace testing_support
