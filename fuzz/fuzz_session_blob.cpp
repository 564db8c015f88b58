// Reads arbitrary bytes as a stored session blob: what is read must be a session the program can
// restore, and its own blob must read back as the same session.
#include "tests/support/session_blob_exercise.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size)
{
    const std::string fault = ExerciseSessionBlob(input, size);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
