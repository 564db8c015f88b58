// The yardstick of the receive road without the program: the communications library, loaded as the
// program loads it, on one port with the gateway asked for all traffic (operating mode 2, as the
// program asks), its two receive callbacks draining their queues and dropping what they read.
// Runs until SIGINT or SIGTERM, then prints how many messages it drained.
//   keelsight-bench-library-alone PORT [BAUD]
#include "link/comms/dll_load.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace {

CDllLoadZComms* g_library = nullptr;
int g_handle = 0;
std::atomic<uint64_t> g_n2k{0};
std::atomic<uint64_t> g_n183{0};

template <class Fn>
Fn Entry(ZCommsExportIndex index)
{
    return g_library->Entry<Fn>(index);
}

template <class Msg, class ReadFn, class SizeFn>
void Drain(ReadFn read, SizeFn size, std::atomic<uint64_t>& count)
{
    int pending = 0;
    do {
        Msg message;
        if (read(g_handle, &message) != 0)
            return;
        count.fetch_add(1, std::memory_order_relaxed);
        size(g_handle, &pending);
    } while (pending != 0);
}

void OnN2K(void*)
{
    Drain<N2KMsg_s>(Entry<ZCommsN2K_Read_fn>(ZCOMMS_INDEX_ZCommsN2K_Read),
                    Entry<ZCommsN2K_GetRxQSize_fn>(ZCOMMS_INDEX_ZCommsN2K_GetRxQSize), g_n2k);
}

void OnN183(void*)
{
    Drain<N183Msg_s>(Entry<ZCommsN183_Read_fn>(ZCOMMS_INDEX_ZCommsN183_Read),
                     Entry<ZCommsN183_GetRxQSize_fn>(ZCOMMS_INDEX_ZCommsN183_GetRxQSize), g_n183);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PORT [BAUD]\n", argv[0]);
        return 2;
    }
    // Blocked before the library starts a thread, so that only the wait below takes them.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);
    const int port = std::atoi(argv[1]);
    const int baud = argc > 2 ? std::atoi(argv[2]) : 115200;
    CDllLoadZComms library;
    if (library.State() != 0) {
        std::fprintf(stderr, "the communications library could not be loaded\n");
        return 1;
    }
    g_library = &library;
    if (Entry<ZCommsCreate_fn>(ZCOMMS_INDEX_ZCommsCreate)(&g_handle) != 0)
        return 1;
    Entry<ZCommsN2K_SetRxCallback_fn>(ZCOMMS_INDEX_ZCommsN2K_SetRxCallback)(g_handle, &OnN2K, nullptr);
    Entry<ZCommsN183_SetRxCallback_fn>(ZCOMMS_INDEX_ZCommsN183_SetRxCallback)(g_handle, &OnN183, nullptr);
    if (const int result = Entry<ZCommsOpen_fn>(ZCOMMS_INDEX_ZCommsOpen)(g_handle, port, baud); result != 0) {
        std::fprintf(stderr, "port %d could not be opened: %d\n", port, result);
        return 1;
    }
    Entry<ZCommsCommand_SetStream_fn>(ZCOMMS_INDEX_ZCommsCommand_SetStream)(g_handle, STREAM_N2K);
    Entry<ZCommsCommand_SetOperatingMode_fn>(ZCOMMS_INDEX_ZCommsCommand_SetOperatingMode)(
        g_handle, OPERATING_MODE_TRANSFER_RECEIVE_ALL);

    int signal = 0;
    sigwait(&endSignals, &signal);
    Entry<ZCommsClose_fn>(ZCOMMS_INDEX_ZCommsClose)(g_handle);
    Entry<ZCommsDestroy_fn>(ZCOMMS_INDEX_ZCommsDestroy)(g_handle);
    std::printf("drained %llu NMEA 2000 messages, %llu NMEA 0183 sentences\n",
                static_cast<unsigned long long>(g_n2k.load()), static_cast<unsigned long long>(g_n183.load()));
    return 0;
}
