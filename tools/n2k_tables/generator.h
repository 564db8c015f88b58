// The table generator over a repository: reads the sources in protocol/data/ and writes the
// generated files of protocol/, or checks that the committed ones are what the sources make.
#pragma once

#include "tools/n2k_tables/n2k_writer.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace tablegen {

inline constexpr const char* kDictionarySource = "protocol/data/n2k_dictionary.txt";
inline constexpr const char* kEnumerationSource = "protocol/data/n2k_enumerations.txt";
inline constexpr const char* kPgnSource = "protocol/data/n2k_pgns.txt";
inline constexpr const char* kNameSource = "protocol/data/n2k_names.txt";

struct GeneratorRun {
    std::string root;  // the repository
    bool check = false;
    // What a check tells the reader to run when a committed file is not what the sources make.
    std::string regenerateCommand = "cmake --build <build folder> --target n2k_tables";
};

// Throws SourceError for a fault in the sources and std::runtime_error when one cannot be read.
std::vector<GeneratedFile> GenerateTables(const std::string& root);

// 0 when every generated file is (or now is) what the sources make; 1 when a check finds one that
// is not; 2 when a source is faulty or a file cannot be read or written. Writing leaves a file
// that is already right untouched, so nothing is rebuilt for it.
int RunTableGenerator(const GeneratorRun& run, std::ostream& out, std::ostream& err);

}  // namespace tablegen
