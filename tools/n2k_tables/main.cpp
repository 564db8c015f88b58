// keelsight-n2k-tables: writes protocol/n2k_tables.cpp, protocol/n2k_name_rows.cpp and their count
// headers from the sources in protocol/data/; with --check, only says whether they are up to date.
#include "tools/n2k_tables/generator.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    tablegen::GeneratorRun run;
    run.root = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--check") {
            run.check = true;
        } else if (arg == "--root" && i + 1 < argc) {
            run.root = argv[++i];
        } else if (arg == "--regenerate-command" && i + 1 < argc) {
            run.regenerateCommand = argv[++i];
        } else {
            std::cerr << "usage: keelsight-n2k-tables [--root REPOSITORY] [--check] [--regenerate-command TEXT]\n";
            return 2;
        }
    }
    return tablegen::RunTableGenerator(run, std::cout, std::cerr);
}
