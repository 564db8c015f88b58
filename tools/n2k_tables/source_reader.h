// The line notation of the table sources in protocol/data/: one record a line, a keyword, then its
// arguments (bare words and quoted texts), then options as "key value" pairs or single flags.
// Every fault is a SourceError that names the file and the line.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tablegen {

class SourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SourceText {
    std::string name;  // as the messages name it, e.g. "protocol/data/n2k_pgns.txt"
    std::string text;
};

struct Token {
    std::string text;  // a quoted text without its quotes, escapes resolved
    bool quoted = false;
};

struct Record {
    std::string where;  // "file:line"
    std::string keyword;
    std::vector<Token> args;
};

// Texts are quoted with \" \\ and \xHH as their only escapes; any other byte outside printable
// ASCII is refused, so that what reaches the tables is exactly the Windows-1252 text meant.
std::vector<Record> ReadRecords(const SourceText& source);

// Reads one record: its positional arguments first, in order, then its options; Finish refuses
// whatever was not asked for.
class RecordReader {
public:
    RecordReader(const Record& record, std::set<std::string, std::less<>> flags = {});

    std::string Text(std::string_view what);
    std::string Word(std::string_view what);
    int64_t Number(std::string_view what, int64_t min, int64_t max);

    bool Flag(std::string_view key);
    std::optional<std::string> TextOption(std::string_view key);
    std::optional<std::string> WordOption(std::string_view key);
    std::optional<int64_t> NumberOption(std::string_view key, int64_t min, int64_t max);
    // A size in bits or bytes: a number below 255, or "var" (255).
    std::optional<uint8_t> SizeOption(std::string_view key);
    // The value of an option that is either a quoted text or a bare word.
    std::optional<Token> TokenOption(std::string_view key);

    void Finish();
    [[noreturn]] void Fail(const std::string& message) const;

private:
    struct Option {
        std::optional<Token> value;  // none for a flag
        bool used = false;
    };

    const Token& Next(std::string_view what);
    void ReadOptions();
    std::optional<Token> Take(std::string_view key);
    int64_t ToNumber(const Token& token, std::string_view what, int64_t min, int64_t max) const;

    const Record& m_record;
    std::set<std::string, std::less<>> m_flags;
    size_t m_next = 0;
    bool m_optionsRead = false;
    std::vector<std::pair<std::string, Option>> m_options;
};

}  // namespace tablegen
