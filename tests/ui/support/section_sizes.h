// A list's column widths as its header has them, in column order.
#pragma once

#include <QHeaderView>

#include <vector>

namespace ui_test {

inline std::vector<int> SectionSizes(const QHeaderView& header)
{
    std::vector<int> sizes;
    for (int section = 0; section < header.count(); ++section)
        sizes.push_back(header.sectionSize(section));
    return sizes;
}

}  // namespace ui_test
