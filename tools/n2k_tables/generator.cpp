/*
 * Reads the four source texts under the repository root, parses them into the N2K tables and the
 * name tables, and renders both into one list of generated files. RunTableGenerator then compares
 * each generated text with the file on disk. With check set it only reports each difference and
 * carries on, so every stale file is listed. Otherwise it rewrites just the files that differ. A
 * read or parse failure is caught before any comparison, so no file is touched.
 */
#include "tools/n2k_tables/generator.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace tablegen {

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    // Only a stream fault on the input counts as unreadable; an empty file reads as an empty
    // string.
    if (in.bad())
        return std::nullopt;
    return std::move(text).str();
}

SourceText ReadSource(const std::string& root, const char* path)
{
    std::optional<std::string> text = ReadFile(std::filesystem::path(root) / path);
    if (!text)
        throw std::runtime_error(std::string(path) + ": cannot be read");
    return {path, std::move(*text)};
}

// 1-based number of the first line where the two texts differ.
size_t FirstDifferentLine(const std::string& a, const std::string& b)
{
    size_t line = 1;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i) {
        if (a[i] == '\n')
            ++line;
    }
    return line;
}

}  // namespace

std::vector<GeneratedFile> GenerateTables(const std::string& root)
{
    const N2KTables tables = ReadN2KTables(ReadSource(root, kDictionarySource), ReadSource(root, kEnumerationSource),
                                           ReadSource(root, kPgnSource));
    const N2KNames names = ReadN2KNames(ReadSource(root, kNameSource));
    std::vector<GeneratedFile> files = WriteN2KTables(tables);
    for (GeneratedFile& f : WriteN2KNames(names))
        files.push_back(std::move(f));
    return files;
}

int RunTableGenerator(const GeneratorRun& run, std::ostream& out, std::ostream& err)
{
    std::vector<GeneratedFile> files;
    try {
        files = GenerateTables(run.root);
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 2;
    }
    int result = 0;
    for (const GeneratedFile& file : files) {
        const std::filesystem::path path = std::filesystem::path(run.root) / file.path;
        const std::optional<std::string> committed = ReadFile(path);
        // A file that cannot be read yields nullopt, which equals no string, so it is always
        // reported or rewritten.
        if (committed == file.text)
            continue;
        if (run.check) {
            err << file.path << " is not what protocol/data/ makes ("
                << (committed ? "they part at line " + std::to_string(FirstDifferentLine(*committed, file.text))
                              : std::string("it cannot be read"))
                << "); regenerate it with: " << run.regenerateCommand << "\n";
            result = 1;
            continue;
        }
        std::ofstream write(path, std::ios::binary | std::ios::trunc);
        write << file.text;
        // Closing first flushes the buffer, so a failed write shows in the stream state checked
        // below; a write failure stops the run at once, unlike a check mismatch.
        write.close();
        if (!write) {
            err << file.path << ": cannot be written\n";
            return 2;
        }
        out << "wrote " << file.path << "\n";
    }
    return result;
}

}  // namespace tablegen
