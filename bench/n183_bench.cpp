// NMEA 0183 over a mix of the sentences a busy instrument line and an AIS receiver carry: the
// message store's split and look-up of every sentence, and the detailed view's decode of one.
#include "protocol/n183_decode.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Rough shares of a cruising boat's NMEA 0183 traffic with an AIS receiver in a busy harbour.
const struct {
    std::string_view sentence;
    int weight;
} kMix[] = {
    {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", 2},
    {"$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", 2},
    {"$GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1*39", 1},
    {"$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00*74", 1},
    {"$GPGSV,3,3,11,22,42,067,42,24,14,311,43*7F", 1},
    {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K,A*25", 2},
    {"$HCHDG,98.3,0.0,E,12.6,W*57", 4},
    {"$IIMWV,045.0,R,10.2,N,A*0F", 4},
    {"$IIMWV,312.5,T,14.8,N,A*03", 2},
    {"$SDDBT,7.8,f,2.4,M,1.3,F*0D", 2},
    {"$GPAPB,A,A,0.10,R,N,V,V,011,M,DEST,011,M,011,M,A*51", 1},
    {"$YXXDR,C,19.5,C,AIRTEMP,P,1.013,B,BARO*2B", 1},
    {"!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C", 8},
};

std::vector<N183Msg_s> MakeMix()
{
    std::vector<N183Msg_s> samples;
    for (const auto& m : kMix) {
        for (int i = 0; i < m.weight; ++i) {
            N183Msg_s msg{};
            std::memcpy(msg.text, m.sentence.data(), m.sentence.size());
            msg.length = static_cast<uint32_t>(m.sentence.size());
            samples.push_back(msg);
        }
    }
    return samples;
}

// What the message store does with each sentence: a zeroed working copy, split, look-up.
void BM_N183SplitAndFind(benchmark::State& state)
{
    const std::vector<N183Msg_s> samples = MakeMix();
    size_t next = 0;
    for (auto _ : state) {
        const N183Msg_s& msg = samples[next];
        char text[ZCOMMS_N183_TEXT_CAPACITY] = {};
        std::memcpy(text, msg.text, msg.length);
        N183MsgView_s view{msg.timeStamp, msg.length, sizeof text, text};
        N183Fields_s fields;
        SplitSentence(view, fields);
        benchmark::DoNotOptimize(FindSentenceDef(text + fields.formatterOffset));
        if (++next == samples.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_N183SplitAndFind);

// Decodes the detailed view's own copy of a stored sentence.
bool DecodeCopy(CDecodeTreeWriter& writer, const N183Msg_s& stored)
{
    N183Msg_s msg = stored;
    N183MsgView_s view;
    MakeSentenceView(msg, view);
    return DecodeN183ToTree(writer, view);
}

// The detailed view's work for each new sentence of the shown entry: a refresh decode.
void BM_N183DecodeRefresh(benchmark::State& state)
{
    const std::vector<N183Msg_s> samples = MakeMix();
    std::vector<CDecodeTreeWriter> writers(samples.size());
    for (size_t k = 0; k < samples.size(); ++k)
        DecodeCopy(writers[k], samples[k]);
    size_t next = 0;
    for (auto _ : state) {
        writers[next].StartRefresh();
        benchmark::DoNotOptimize(DecodeCopy(writers[next], samples[next]));
        writers[next].EndRefresh();
        if (++next == samples.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_N183DecodeRefresh);

// Showing an entry for the first time: the lines are built.
void BM_N183DecodeBuild(benchmark::State& state)
{
    const std::vector<N183Msg_s> samples = MakeMix();
    CDecodeTreeWriter writer;
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeCopy(writer, samples[next]));
        if (++next == samples.size())
            next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_N183DecodeBuild);

}  // namespace
