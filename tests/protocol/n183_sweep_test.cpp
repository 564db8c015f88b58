// The fuzz target's checks over a fixed set of generated inputs, so every ordinary run (and the
// sanitizer run) covers them.
#include "tests/support/n183_exercise.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Beginnings that reach every branch of the decoder, and the characters that matter to it.
const std::string_view kPrefixes[] = {"",        "$GPGSV,", "$GPGSA,", "!AIVDM,", "!AIVDO,", "$GPAPB,",
                                      "$GPRMC,", "$IIMWV,", "$PQMV",   "!PQMVB,", "!PQMVB",  "$P",
                                      "$GP",     "$SDDBT,", "$GPZZU,", "$IIMDA,"};
const std::string_view kAlphabet = ",,,,,,*$!PQMVBRTGSA0123456789.w`\r\n \xB0\xFF\x80\x01";

std::vector<uint8_t> MakeInput(std::mt19937& random)
{
    std::vector<uint8_t> input;
    input.push_back(static_cast<uint8_t>(random()));
    const std::string_view prefix = kPrefixes[random() % std::size(kPrefixes)];
    input.insert(input.end(), prefix.begin(), prefix.end());
    const unsigned tail = random() % 2 ? random() % 90 : random() % 420;
    for (unsigned k = 0; k < tail; ++k)
        input.push_back(random() % 16 == 0 ? static_cast<uint8_t>(random() % 2 ? 0 : random())
                                           : static_cast<uint8_t>(kAlphabet[random() % kAlphabet.size()]));
    return input;
}

TEST(N183DecodeSweep, ArbitrarySentencesKeepEveryBoundOverFixedSeeds)
{
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        for (int n = 0; n < 3000; ++n) {
            const std::vector<uint8_t> input = MakeInput(random);
            const std::string fault = ExerciseN183(input.data(), input.size());
            ASSERT_EQ(fault, "") << "seed " << seed << " input " << n << ": "
                                 << std::string(input.begin() + 1, input.end());
        }
    }
}

}  // namespace
