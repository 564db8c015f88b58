// The gateway protocol's receive side fed arbitrary bytes in pieces of arbitrary sizes: every frame
// that passes the checks goes through the parser of its kind, the record builder and the traffic
// text. Nothing may be read or written outside the buffers, whatever the line brings.
#include "comms/core/frame_codec.h"
#include "comms/core/frame_text.h"
#include "comms/core/gateway_messages.h"
#include "comms/core/record_builder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct ParseEverything : gateway::FrameSink {
    void OnFrame(uint8_t kind, std::span<const uint8_t> payload) override
    {
        // An exact-size heap copy, so that AddressSanitizer sees a read of even one byte too many.
        const std::vector<uint8_t> copy(payload.begin(), payload.end());
        const std::span<const uint8_t> p(copy);
        N2KMsg_s n2k;
        N183Msg_s n183;
        gateway::DecodeN2K(p, n2k);
        gateway::DecodeN183(p, n183);
        if (const auto c = gateway::DecodeCommand(p)) {
            gateway::CommandArgsValid(*c);
            gateway::ReplyIdFor(*c);
        }
        if (const auto r = gateway::DecodeReply(p))
            gateway::BuildRecord(*r, 0, record);
        gateway::DescribeFrame(kind, p);
    }
    gateway::DecodedRecord record;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    if (size == 0)
        return 0;
    const size_t piece = input[0] % 64 + 1;
    gateway::FrameDecoder decoder;
    ParseEverything sink;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = size - at < piece ? size - at : piece;
        const std::vector<uint8_t> chunk(input + at, input + at + n);
        decoder.Feed(chunk, sink);
    }
    decoder.Finish(sink);
    return 0;
}
