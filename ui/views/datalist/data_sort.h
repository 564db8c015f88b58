// The data view's row orders. Each is a strict weak ordering over the entries of the store that
// the column set shows; the sort is stable, so rows whose keys are equal keep their order.
#pragma once

#include "link/model/stock.h"
#include "ui/views/datalist/data_columns.h"

#include <vector>

namespace ui::datalist {

// Puts `entries` (indexes into the store the column set shows) in the order of `key` in its
// current direction. "PGN" orders equal PGNs by source in the direction of the "SRC" flag.
// "Interval" compares the exact mean intervals. An index outside its store sorts as an entry
// whose keys are all zero or empty.
void SortEntries(std::vector<int>& entries, SortKey key, const SortDirections& directions, ColumnSet set,
                 const N2KStock& n2k, const N183Stock& n183);

}  // namespace ui::datalist
