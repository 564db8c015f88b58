// The codec uses its own headers and the standard library.
#include "placement_fit.h"
#include <cstdint>
