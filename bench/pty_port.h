// A pseudo-terminal for the benchmarks that run the real library: linked as COM1 in a ports folder
// of its own, and a writer for its master side.
#pragma once

#include "tests/support/temporary_folder.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes bytes to the master side of a pseudo-terminal opened without blocking, waiting while the
// far side has not read enough of them.
inline void WriteAll(int fd, const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 1000);
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<size_t>(n);
    }
}

// A pseudo-terminal linked as COM1 in a ports folder of its own, for the benchmark's life.
class PtyPort {
public:
    PtyPort()
    {
        char name[128];
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios tio{};
        tcgetattr(m_slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_slave, TCSANOW, &tio);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_ports.Link(1, name);
    }
    ~PtyPort()
    {
        if (m_master >= 0) {
            close(m_master);
            close(m_slave);
        }
    }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool Ready() const { return m_master >= 0; }
    int Master() const { return m_master; }

private:
    testing_support::TemporaryPortsFolder m_ports;
    int m_master = -1;
    int m_slave = -1;
};
