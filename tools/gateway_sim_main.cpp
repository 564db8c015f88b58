// keelsight-gateway-sim: a gateway and a small NMEA 2000 network on a pseudo-terminal. See Usage().
#include "tools/simulator/options.h"
#include "tools/simulator/pty_gateway.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/streambuf.hpp>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <istream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads control commands line by line from a descriptor and hands each to the gateway. A
// descriptor that cannot be watched (a regular file, /dev/null) or that ends is simply let go.
class ControlReader {
public:
    // The reader takes over the descriptor: the stream owns it once assigned, and otherwise it is
    // closed here.
    ControlReader(boost::asio::io_context& io, int fd, sim::PtyGateway& gateway, sim::PtyGateway::Log log)
        : m_stream(io), m_gateway(gateway), m_log(std::move(log))
    {
        boost::system::error_code ec;
        // The error_code overload reports a descriptor that cannot be assigned instead of
        // throwing, so the constructor can close it and go on.
        m_stream.assign(fd, ec);
        if (!ec)
            ReadLine();
        else
            ::close(fd);
    }

private:
    // Each completed read schedules the next one, so the chain runs until an error or end of
    // input, after which the reader stays idle.
    void ReadLine()
    {
        boost::asio::async_read_until(m_stream, m_buffer, '\n', [this](const boost::system::error_code& ec, size_t) {
            if (ec)
                return;
            // getline takes one line and its newline out of the buffer; any bytes after the
            // newline stay there for the next read_until.
            std::istream in(&m_buffer);
            std::string line;
            std::getline(in, line);
            if (!line.empty())
                m_gateway.Control(line, [log = m_log](const std::string& answer) {
                    if (!answer.empty())
                        log(answer);
                });
            ReadLine();
        });
    }

    boost::asio::posix::stream_descriptor m_stream;
    boost::asio::streambuf m_buffer;
    // The gateway is declared in main before the readers, so it outlives them.
    sim::PtyGateway& m_gateway;
    sim::PtyGateway::Log m_log;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    // argv + 1 skips the program name.
    const auto options = sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::fprintf(stderr, "keelsight-gateway-sim: %s\n%s", error.c_str(), sim::Usage().c_str());
        // Exit status 2 means bad options; 1 below means a failure while running.
        return 2;
    }
    if (options->help) {
        std::fputs(sim::Usage().c_str(), stdout);
        return 0;
    }
    const bool quiet = options->quiet;
    auto log = [quiet](const std::string& line) {
        if (!quiet)
            std::fprintf(stderr, "keelsight-gateway-sim: %s\n", line.c_str());
    };

    try {
        boost::asio::io_context io;
        sim::PtyGateway gateway(io, *options, log);
        const auto& s = options->simulator.gateway;
        log("COM" + std::to_string(options->port) + " is " + gateway.DevicePath() + " (" + gateway.LinkPath() +
            "); NMEA " + (s.family == sim::Family::Nmea2000 ? "2000" : "0183") + " gateway, model " +
            std::to_string(s.modelId) + ", " + std::to_string(s.portBaud) + " bit/s, mode " + std::to_string(s.mode));

        // A signal stops the gateway and then the event loop, which makes io.run return.
        boost::asio::signal_set signals(io, SIGINT, SIGTERM, SIGHUP);
        signals.async_wait([&](const boost::system::error_code&, int) {
            gateway.Stop();
            io.stop();
        });

        std::unique_ptr<ControlReader> fromStdin;
        // Standard input is read only when it is a terminal or cannot be seeked, such as a pipe.
        // It is duplicated so that the reader's ownership of the descriptor leaves the real
        // standard input open.
        if (::isatty(STDIN_FILENO) || ::lseek(STDIN_FILENO, 0, SEEK_CUR) < 0)
            fromStdin = std::make_unique<ControlReader>(io, ::dup(STDIN_FILENO), gateway, log);
        std::unique_ptr<ControlReader> fromPipe;
        if (!options->controlPipe.empty()) {
            ::unlink(options->controlPipe.c_str());
            if (::mkfifo(options->controlPipe.c_str(), 0600) != 0)
                throw std::runtime_error("cannot make the control pipe " + options->controlPipe);
            // Opened for writing too, so that the pipe does not end when a writer closes it.
            const int fd = ::open(options->controlPipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                throw std::runtime_error("cannot open the control pipe " + options->controlPipe);
            fromPipe = std::make_unique<ControlReader>(io, fd, gateway, log);
        }

        // The gateway starts before the loop runs, so its work is queued when io.run begins.
        gateway.Start();
        io.run();
        // io.run also returns when no work is left, without a signal, so the gateway is stopped
        // here as well.
        gateway.Stop();
        if (!options->controlPipe.empty())
            ::unlink(options->controlPipe.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keelsight-gateway-sim: %s\n", e.what());
        // The options are known to be valid here, because a failed parse returned before the try
        // block.
        if (!options->controlPipe.empty())
            ::unlink(options->controlPipe.c_str());
        return 1;
    }
    return 0;
}
