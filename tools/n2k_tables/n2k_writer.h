// Writes the generated sources of protocol/ from the tables read out of protocol/data/: the same
// tables always give the same bytes.
#pragma once

#include "tools/n2k_tables/n2k_source.h"

#include <string>
#include <string_view>
#include <vector>

namespace tablegen {

struct GeneratedFile {
    std::string path;  // from the repository root
    std::string text;
};

// n2k_tables.cpp and the header of its row counts.
std::vector<GeneratedFile> WriteN2KTables(const N2KTables& tables);
// n2k_name_rows.cpp and the header of its row counts.
std::vector<GeneratedFile> WriteN2KNames(const N2KNames& names);

// A C++ string literal of the 8-bit text.
std::string CString(std::string_view text);

}  // namespace tablegen
