// Arbitrary network-management messages and gateway replies into the device object and the bus
// model: the parsers read nothing outside the data they are given, and no sequence of claims,
// texts and replies breaks the table.
#include "link/model/bus.h"
#include "link/model/device.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <class Record>
void FireRecord(TEvent1<int, Record&>& event, const uint8_t* bytes, size_t size)
{
    Record r;
    std::memset(&r, 0, sizeof r);
    std::memcpy(&r, bytes, size < sizeof r ? size : sizeof r);
    event.Fire(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    {
        // Exact-size heap copies, so that AddressSanitizer sees a read of even one byte too many.
        const std::vector<uint8_t> data(input, input + size);
        sCANName name;
        DecodeCANName(data.data(), data.size(), name);
        sProductInformation product;
        ParseProductInformation(data.data(), data.size(), product);
        sConfigurationInformation configuration;
        ParseConfigurationInformation(data.data(), data.size(), configuration);
    }

    static const uint32_t kPGNs[] = {60928, 126996, 126998, 126208};
    CDevice device;
    CBus bus(&device);
    DecodeEvents& e = device.m_decodeEvents;
    size_t p = 0;
    while (p + 3 <= size) {
        const uint8_t selector = input[p];
        const uint8_t source = input[p + 1];
        const size_t length = input[p + 2];
        p += 3;
        const size_t take = length < size - p ? length : size - p;
        const uint8_t* bytes = input + p;
        p += take;
        switch (selector % 8) {
        case 0:
        case 1:
        case 2:
        case 3: {
            N2KMsg_s m;
            std::memset(&m, 0, sizeof m);
            m.pgn = kPGNs[selector % 4];
            m.source = source;
            m.length = static_cast<uint32_t>(length) << (selector >> 7);  // now and then beyond the buffer
            std::memcpy(m.data, bytes, take < sizeof m.data ? take : sizeof m.data);
            e.N2KRx.Fire(m);
            break;
        }
        case 4: FireRecord(e.CanConfig, bytes, take); break;
        case 5: FireRecord(e.ProductInfo, bytes, take); break;
        case 6: {
            sDecodeCanInfoField r;
            std::memset(&r, 0, sizeof r);
            std::memcpy(&r, bytes, take < sizeof r ? take : sizeof r);
            e.CanInfo.Fire(r, source % 5);
            break;
        }
        default:
            if (source & 1)
                FireRecord(e.NegativeAcknowledge, bytes, take);
            else if (source & 2)
                FireRecord(e.RxPGNList, bytes, take);
            else
                device.m_portEvents.Closed.Fire();
            break;
        }
    }
    for (const auto& [address, node] : bus.nodes) {
        if (address == 255 || ConfigurationText(node.configuration, 0).size() > 71)
            __builtin_trap();
    }
    return 0;
}
