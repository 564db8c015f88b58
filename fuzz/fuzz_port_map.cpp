// Reads arbitrary bytes as a port map file: what is kept must be a map the program can use, and
// its own text must read back as the same map.
#include "tests/support/port_map_exercise.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const std::string fault = ExercisePortMap(input, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
