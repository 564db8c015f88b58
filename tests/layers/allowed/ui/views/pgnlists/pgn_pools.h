// A header of the PGN lists.
#include <vector>
