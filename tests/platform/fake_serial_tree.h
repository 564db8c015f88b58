// A throw-away computer for the serial-port tests: device nodes, the kernel's tty folder and udev's
// data under one temporary folder, with the configuration, ports and home folders pointed there too.
#pragma once

#include "platform/serial_devices.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

struct FakeTty {
    std::string name;                   // "ttyUSB0"
    bool hardware = true;               // a device behind the node
    std::optional<std::string> type = std::nullopt;  // the UART port type file
    std::string driver = {};                         // driver name; empty for none
    std::string product = {};                        // USB product text; empty for none
    std::map<std::string, std::string> udev = {};    // udev properties
};

class FakeSerialTree {
    testing_support::TemporaryFolder m_folder{"keelsight-serial"};

public:
    FakeSerialTree()
    {
        roots.dev = root + "/dev";
        roots.sysClassTty = root + "/sys/class/tty";
        roots.udevData = root + "/run/udev/data";
        for (const auto& folder : {roots.dev, roots.sysClassTty, roots.udevData, root + "/config", root + "/ports",
                                   root + "/home"})
            fs::create_directories(folder);
        m_environment.Set("XDG_CONFIG_HOME", root + "/config");
        m_environment.Set("KEELSIGHT_PORTS_DIR", root + "/ports");
        m_environment.Set("HOME", root + "/home");
    }
    FakeSerialTree(const FakeSerialTree&) = delete;
    FakeSerialTree& operator=(const FakeSerialTree&) = delete;

    // Adds the device node and its kernel entry; returns the node's path.
    std::string AddTty(const FakeTty& tty)
    {
        const fs::path node = fs::path(roots.dev) / tty.name;
        std::ofstream(node) << "";
        const fs::path entry = fs::path(roots.sysClassTty) / tty.name;
        fs::create_directories(entry);
        const std::string numbers = "188:" + std::to_string(m_minor++);
        std::ofstream(entry / "dev") << numbers << "\n";
        if (tty.type)
            std::ofstream(entry / "type") << *tty.type << "\n";
        if (tty.hardware) {
            const fs::path usbDevice = fs::path(root) / "sys/devices/usb1" / ("1-" + std::to_string(m_minor));
            const fs::path interface = usbDevice / "1-1:1.0";
            const fs::path device = interface / tty.name;
            fs::create_directories(device);
            if (!tty.product.empty())
                std::ofstream(usbDevice / "product") << tty.product << "\n";
            if (!tty.driver.empty()) {
                const fs::path driver = fs::path(root) / "sys/bus/drivers" / tty.driver;
                fs::create_directories(driver);
                fs::create_symlink(driver, device / "driver");
            }
            fs::create_symlink(device, entry / "device");
        }
        if (!tty.udev.empty()) {
            std::ofstream data(fs::path(roots.udevData) / ("c" + numbers));
            data << "I:123456\n";
            for (const auto& [key, value] : tty.udev)
                data << "E:" << key << "=" << value << "\n";
        }
        return node.string();
    }

    // A by-id identity for a device node; returns the identity's path.
    std::string AddById(const std::string& id, const std::string& ttyName)
    {
        const fs::path folder = fs::path(roots.dev) / "serial" / "by-id";
        fs::create_directories(folder);
        fs::create_symlink("../../" + ttyName, folder / id);
        return (folder / id).string();
    }

    // The device is unplugged: its node, kernel entry and identities go.
    void Unplug(const std::string& ttyName)
    {
        std::error_code ec;
        fs::remove(fs::path(roots.dev) / ttyName, ec);
        fs::remove_all(fs::path(roots.sysClassTty) / ttyName, ec);
        const fs::path byId = fs::path(roots.dev) / "serial" / "by-id";
        for (fs::directory_iterator it(byId, ec), end; !ec && it != end; it.increment(ec))
            if (fs::read_symlink(it->path()).filename() == ttyName)
                fs::remove(it->path());
    }

    void LinkPort(int n, const std::string& target)
    {
        fs::create_symlink(target, fs::path(root) / "ports" / ("COM" + std::to_string(n)));
    }

    std::string MapFile() const { return root + "/config/Zelvane/serial-ports.map"; }

    const std::string root = m_folder.Path();
    platform::SerialDeviceRoots roots;

private:
    ScopedEnvironment m_environment;
    int m_minor = 0;
};

// Holds the port map's lock as another running copy of the program would, until released.
class ForeignMapLock {
public:
    explicit ForeignMapLock(const std::string& mapFile)
    {
        fs::create_directories(fs::path(mapFile).parent_path());
        m_fd = ::open((mapFile + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        EXPECT_GE(m_fd, 0);
        EXPECT_EQ(::flock(m_fd, LOCK_EX | LOCK_NB), 0);
    }
    ~ForeignMapLock() { Release(); }
    ForeignMapLock(const ForeignMapLock&) = delete;
    ForeignMapLock& operator=(const ForeignMapLock&) = delete;

    void Release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace testing_support
