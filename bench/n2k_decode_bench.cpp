// Decoding NMEA 2000 messages to text lines over the mix a cruising boat's bus carries: heading,
// position and engine at 10 Hz, engine details at 2 Hz, the GNSS fix and the satellites in view
// (12 of them) at 1 Hz, and now and then a product information reply. The lines go to a sink
// that keeps them, as the detailed view's tree does.
#include "protocol/decode_tree_writer.h"
#include "protocol/n2k_decode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// Keeps each line's text at the index the writer addresses, standing in for a tree control.
class LineKeepingSink : public IDecodeTreeSink {
public:
    void DeleteAllItems() override { m_items.clear(); }
    void InsertRootItem(std::string_view text) override { m_items.emplace_back(text); }
    void InsertChildOfRoot(std::string_view text) override { m_items.emplace_back(text); }
    // Assumes item is below the current line count, since operator[] does no bounds check.
    void SetItemText(size_t item, std::string_view text) override { m_items[item].assign(text); }
    // Truncates to the first `first` lines.
    void DeleteItemsFrom(size_t first) override { m_items.resize(first); }

private:
    std::vector<std::string> m_items;
};

class Bytes {
public:
    // Writes the low n bytes of v, least significant first. For example, Le(15700, 2) gives 0x54,
    // 0x3D, because 15700 is 0x3D54. Negative values cast to uint64_t come out in two's
    // complement.
    Bytes& Le(uint64_t v, int n)
    {
        for (int i = 0; i < n; ++i)
            m_data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // Copies up to size characters, stopping at a NUL, then pads with pad to exactly size bytes.
    Bytes& Text(const char* text, size_t size, uint8_t pad)
    {
        size_t i = 0;
        for (; text[i] && i < size; ++i)
            m_data.push_back(static_cast<uint8_t>(text[i]));
        m_data.insert(m_data.end(), size - i, pad);
        return *this;
    }
    // Moves the bytes out, so each builder is taken once.
    std::vector<uint8_t> Take() { return std::move(m_data); }

private:
    std::vector<uint8_t> m_data;
};

struct Message {
    uint32_t pgn;
    std::vector<uint8_t> data;
};

// Per second, 30 messages at ten a second, two more at tenths 0 and 5, one 47-byte fix and one
// 147-byte satellite message. Four seconds give 136 messages, plus a 134-byte product message at
// the end: 137 in all.
std::vector<Message> MakeMix()
{
    std::vector<Message> mix;
    for (unsigned second = 0; second < 4; ++second) {
        for (unsigned tenth = 0; tenth < 10; ++tenth) {
            // t runs 0 to 39 and shifts field values, so successive messages of a kind differ.
            const unsigned t = second * 10 + tenth;
            mix.push_back({127250, Bytes().Le(t, 1).Le(15700 + t * 3, 2).Le(0x7FFF, 2).Le(-350 + t, 2).Le(0xFD, 1).Take()});
            mix.push_back({129025, Bytes().Le(515020576 + t * 17, 4).Le(static_cast<uint64_t>(-1234567 - t * 11), 4).Take()});
            mix.push_back({127488, Bytes().Le(0, 1).Le(7200 + t * 8, 2).Le(1500, 2).Le(0xFB, 1).Le(0xFFFF, 2).Take()});
            if (tenth % 5 == 0)
                mix.push_back({127489, Bytes()
                                           .Le(0, 1)
                                           .Le(3500, 2)
                                           .Le(3731 + t, 2)
                                           .Le(35315 + t, 2)
                                           .Le(1425, 2)
                                           .Le(static_cast<uint64_t>(-12), 2)
                                           .Le(3600000 + t, 4)
                                           .Le(0xFFFF, 2)
                                           .Le(0xFFFF, 2)
                                           .Le(0xFF, 1)
                                           .Le(0, 2)
                                           .Le(0, 2)
                                           .Le(75, 1)
                                           .Le(60, 1)
                                           .Take()});
        }
        Bytes fix;
        fix.Le(second, 1).Le(16020, 2).Le(452967890 + second * 10000, 4);
        fix.Le(515020576000000000 + second, 8).Le(static_cast<uint64_t>(-12345670000000000LL), 8).Le(12500000, 8);
        fix.Le(0x13, 1).Le(0xFD, 1).Le(12, 1).Le(85, 2).Le(160, 2).Le(4712, 4).Le(1, 1).Le(101 << 4, 2).Le(250, 2);
        mix.push_back({129029, fix.Take()});

        Bytes sats;
        sats.Le(second, 1).Le(0xFD, 1).Le(12, 1);
        // Twelve 12-byte entries (1+2+2+2+4+1) after a 3-byte header give 147 bytes.
        for (unsigned s = 0; s < 12; ++s)
            sats.Le(s + 1, 1).Le(2000 + s * 900, 2).Le(s * 5200, 2).Le(3000 + s * 100 + second, 2).Le(-150000 + s * 777, 4).Le(0xF2, 1);
        mix.push_back({129540, sats.Take()});
    }
    Bytes product;
    product.Le(2100, 2).Le(1234, 2).Text("KS-100 Gateway", 32, 0xFF).Text("1.2.3 build 45", 32, ' ');
    product.Text("Rev B", 32, 0).Text("0012345", 32, 0).Le(2, 1).Le(3, 1);
    mix.push_back({126996, product.Take()});
    return mix;
}

N2KMsgView_s ViewOf(const Message& m)
{
    // The view points into m.data, so the Message must outlive it. The other header values are
    // fixed.
    return N2KMsgView_s{0, m.pgn, 2, 1, 255, static_cast<uint32_t>(m.data.size()), 224, m.data.data()};
}

// The detailed view showing a new message: every line is built.
void BM_DecodeN2KMix(benchmark::State& state)
{
    const std::vector<Message> mix = MakeMix();
    LineKeepingSink sink;
    size_t next = 0;
    size_t lines = 0;
    for (auto _ : state) {
        // A new writer each iteration takes the full build path every time.
        CDecodeTreeWriter writer(&sink);
        benchmark::DoNotOptimize(DecodeN2KToTree(writer, ViewOf(mix[next])));
        // Summed across iterations to give the lines/msg counter.
        lines += writer.Lines().size();
        if (++next == mix.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lines/msg"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DecodeN2KMix);

// The detailed view keeping a shown message up to date: each newer message of its kind rewrites
// the lines whose text changed.
void BM_RefreshN2KMix(benchmark::State& state)
{
    const std::vector<Message> mix = MakeMix();
    // One sink and writer per PGN. std::map nodes never move, so the sink address the writer holds
    // stays valid.
    std::map<uint32_t, std::pair<LineKeepingSink, CDecodeTreeWriter>> shown;
    for (const Message& m : mix) {
        // Only the first message of each PGN builds its initial lines.
        if (shown.count(m.pgn))
            continue;
        auto& [sink, writer] = shown[m.pgn];
        // Assigned after insertion, because the sink's address is fixed only once it lives in the
        // map.
        writer = CDecodeTreeWriter(&sink);
        DecodeN2KToTree(writer, ViewOf(m));
    }
    size_t next = 0;
    for (auto _ : state) {
        const Message& m = mix[next];
        CDecodeTreeWriter& writer = shown[m.pgn].second;
        // The refresh of each message goes through the writer that built its PGN's lines,
        // bracketed by StartRefresh and EndRefresh.
        writer.StartRefresh();
        benchmark::DoNotOptimize(DecodeN2KToTree(writer, ViewOf(m)));
        writer.EndRefresh();
        if (++next == mix.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RefreshN2KMix);

}  // namespace
