// Splits and decodes arbitrary bytes as an NMEA 0183 sentence, from an exact-size heap copy with
// no zero byte after it: nothing may be read or written outside it, and the rules every decode
// keeps must hold.
#include "tests/support/n183_exercise.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const std::string fault = ExerciseN183(input, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
