/*
 * Tells whether a PGN is one of the seven orange ones, by a linear search.
 */
#include "ui/views/pgnlists/orange_pgns.h"

#include <algorithm>

bool IsOrangePGN(uint32_t pgn)
{
    return std::find(OrangePGNList.begin(), OrangePGNList.end(), pgn) != OrangePGNList.end();
}
