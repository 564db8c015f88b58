// The codec uses the standard library.
#include <vector>
