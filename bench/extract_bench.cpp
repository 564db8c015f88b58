// Field extraction over a mix of the messages a busy bus carries: every fixed-position field of
// each message is read with the extractor its data-dictionary row calls for.
#include "protocol/field_value.h"
#include "protocol/n2k_tables.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// One message: its definition, a full-capacity data array, and the length of the bytes that count.
struct Sample {
    const PGNDef_s* def;
    std::array<uint8_t, kN2KDataCapacity> data;
    uint32_t length;
};

// Each PGN is repeated weight times: 10+10+4+10+1+10+10+1+1+1+10+10+2+1 gives 81 samples, visited
// in order.
std::vector<Sample> MakeMix()
{
    // Rough shares of a cruising boat's traffic: heading, position, COG/SOG, wind, depth, engine,
    // attitude, speed, GNSS fix, address claims.
    const struct {
        uint32_t pgn;
        int weight;
        uint32_t length;
    } mix[] = {
        {127250, 10, 8}, {129025, 10, 8}, {129026, 4, 8}, {130306, 10, 8}, {128267, 1, 8},
        {127488, 10, 8}, {127257, 10, 8}, {128259, 1, 8}, {129029, 1, 43}, {60928, 1, 8},
        {127245, 10, 8}, {127251, 10, 8}, {130312, 2, 8}, {127508, 1, 8},
    };
    std::vector<Sample> samples;
    uint8_t seed = 17;
    for (const auto& m : mix) {
        for (int i = 0; i < m.weight; ++i) {
            // FindPGNDef's result is not checked and ExtractAll dereferences it, so every PGN in
            // the mix must have a definition.
            Sample s{FindPGNDef(m.pgn), {}, m.length};
            // Fills the whole capacity, not just length, from seed*73+41 mod 256 carried across
            // samples: from 17 the bytes run 2, 187, and so on.
            for (auto& b : s.data)
                b = seed = static_cast<uint8_t>(seed * 73 + 41);
            samples.push_back(s);
        }
    }
    return samples;
}

int64_t ExtractAll(const Sample& s)
{
    int64_t sum = 0;
    // The extractors get the readable length derived from the message length, not the array's
    // capacity.
    const size_t readable = N2KReadableLength(s.length);
    for (uint32_t i = 0; i < s.def->fieldCount; ++i) {
        const N2KFieldDef_s& f = s.def->fields[i];
        // A negative bit offset ends the field walk, and later fields are skipped.
        if (f.bitOffset < 0)
            break;
        const DataDictEntry_s& dd = DataDictionary[f.ddRow];
        FieldValue v;
        // Bit kinds go to ExtractBits and integer kinds to ExtractBytes. Any other kind leaves v
        // as constructed, and it is still added to the sum.
        if (IsBitKind(dd.basicKind))
            ExtractBits(v, dd.bitSize, s.data.data(), readable, static_cast<unsigned>(f.bitOffset), false);
        else if (IsIntegerKind(dd.basicKind))
            ExtractBytes(v, &dd, s.data.data(), readable, dd.byteSize, static_cast<unsigned>(f.bitOffset));
        // Summing value and status makes the result depend on every extraction.
        sum += v.value + v.status;
    }
    return sum;
}

void BM_ExtractMessageMix(benchmark::State& state)
{
    const std::vector<Sample> samples = MakeMix();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExtractAll(samples[next]));
        if (++next == samples.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("messages");
}
BENCHMARK(BM_ExtractMessageMix);

void BM_FindPGNDef(benchmark::State& state)
{
    // Eight PGNs, two given as a base plus an offset, looked up in rotation.
    const uint32_t pgns[] = {127250, 129025, 130306, 127488, 59904 + 7, 126996, 130816 + 3, 127249};
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindPGNDef(pgns[next]));
        next = (next + 1) % std::size(pgns);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindPGNDef);

}  // namespace
