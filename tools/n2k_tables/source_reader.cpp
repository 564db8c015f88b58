/*
 * Splits a table source into records, one for each line that holds a token, and lets a caller take
 * each record apart. ReadRecords cuts the text into lines and Tokenize cuts each line into bare
 * words and quoted texts. The first token becomes the keyword. RecordReader then hands out
 * positional arguments in order. The first request for an option, or Finish, reads every token
 * left over as options. After that, asking for a positional argument fails. Every fault throws
 * SourceError, prefixed with the record's "file:line".
 */
#include "tools/n2k_tables/source_reader.h"

#include <charconv>

namespace tablegen {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The byte of the two hexadecimal digits at `digits`, or none.
std::optional<unsigned> HexByte(std::string_view digits)
{
    unsigned byte = 0;
    if (digits.size() < 2)
        return std::nullopt;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + 2, byte, 16);
    if (error != std::errc() || end != digits.data() + 2)
        return std::nullopt;
    return byte;
}

[[noreturn]] void FailAt(const std::string& where, const std::string& message)
{
    throw SourceError(where + ": " + message);
}

std::vector<Token> Tokenize(std::string_view line, const std::string& where)
{
    std::vector<Token> tokens;
    size_t i = 0;
    // Blanks separate tokens. A '#' outside a text ends the line as a comment, but inside a quoted
    // text it is an ordinary character.
    while (i < line.size()) {
        const char c = line[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == '#')
            break;
        // Bytes outside printable ASCII are refused even outside texts, because only the \xHH
        // escape inside a text may bring them in.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            FailAt(where, "a byte outside printable ASCII; inside a text, write it as \\xHH");
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            for (;;) {
                if (i >= line.size())
                    FailAt(where, "a text without its closing quote");
                const char t = line[i];
                if (t == '"') {
                    ++i;
                    break;
                }
                if (static_cast<unsigned char>(t) < 0x20 || static_cast<unsigned char>(t) >= 0x7F)
                    FailAt(where, "a byte outside printable ASCII in a text; write it as \\xHH");
                if (t != '\\') {
                    token.text += t;
                    ++i;
                    continue;
                }
                // A backslash at the very end of the line sees '\0' here and falls through to the
                // escape error.
                const char e = i + 1 < line.size() ? line[i + 1] : '\0';
                if (e == '"' || e == '\\') {
                    token.text += e;
                    i += 2;
                } else if (const std::optional<unsigned> byte =
                               e == 'x' ? HexByte(line.substr(i + 2)) : std::nullopt) {
                    // The escape \xB0, for example, adds the single byte 0xB0 to the text, and the
                    // index skips all four characters. \x00 is refused.
                    if (*byte == 0)
                        FailAt(where, "\\x00 cannot stand in a text");
                    token.text += static_cast<char>(*byte);
                    i += 4;
                } else {
                    FailAt(where, "an escape other than \\\", \\\\ or \\xHH");
                }
            }
            // After a closing quote, the line must end or go on with a blank or '#'. So "abc"def
            // fails here.
            if (i < line.size() && !IsBlank(line[i]) && line[i] != '#')
                FailAt(where, "a quoted text runs into \"" + std::string(line.substr(i, 1)) + "\"");
        } else {
            // A bare word ends at a blank, a quote or '#'. A quote directly after a word is
            // refused just below.
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '"' && line[i] != '#') {
                const char t = line[i];
                if (static_cast<unsigned char>(t) < 0x20 || static_cast<unsigned char>(t) >= 0x7F)
                    FailAt(where, "a byte outside printable ASCII; inside a text, write it as \\xHH");
                token.text += t;
                ++i;
            }
            if (i < line.size() && line[i] == '"')
                FailAt(where, "a word runs into a quoted text");
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace

std::vector<Record> ReadRecords(const SourceText& source)
{
    std::vector<Record> records;
    std::string_view rest = source.text;
    int lineNumber = 0;
    // Lines are numbered from 1. A final line without a newline is still read, and a trailing
    // newline adds no empty line, because rest becomes empty.
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ++lineNumber;
        // One '\r' is stripped, so files with CRLF line ends read the same as files with LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string where = source.name + ":" + std::to_string(lineNumber);
        std::vector<Token> tokens = Tokenize(line, where);
        // Blank lines and comment-only lines make no record, but they still advance the line
        // number used in messages.
        if (tokens.empty())
            continue;
        if (tokens.front().quoted)
            FailAt(where, "a record starts with its keyword, not with a text");
        Record record{where, std::move(tokens.front().text), {}};
        record.args.assign(std::make_move_iterator(tokens.begin() + 1), std::make_move_iterator(tokens.end()));
        records.push_back(std::move(record));
    }
    return records;
}

// flags names the options that take no value. Every other option takes the next token as its
// value.
RecordReader::RecordReader(const Record& record, std::set<std::string, std::less<>> flags)
    : m_record(record), m_flags(std::move(flags))
{
}

void RecordReader::Fail(const std::string& message) const
{
    FailAt(m_record.where, m_record.keyword + ": " + message);
}

const Token& RecordReader::Next(std::string_view what)
{
    // Positional arguments can only be taken before the first option is read, so a caller must ask
    // for all of them first.
    if (m_optionsRead || m_next >= m_record.args.size())
        Fail("the " + std::string(what) + " is missing");
    return m_record.args[m_next++];
}

std::string RecordReader::Text(std::string_view what)
{
    const Token& token = Next(what);
    if (!token.quoted)
        Fail("the " + std::string(what) + " is a quoted text, not " + token.text);
    return token.text;
}

std::string RecordReader::Word(std::string_view what)
{
    const Token& token = Next(what);
    if (token.quoted)
        Fail("the " + std::string(what) + " is a word, not a quoted text");
    return token.text;
}

int64_t RecordReader::ToNumber(const Token& token, std::string_view what, int64_t min, int64_t max) const
{
    int64_t value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // from_chars accepts a leading '-' but no '+' or blanks, and the whole text must be used:
    // "12abc" fails, and so does a quoted "5". A value outside int64_t fails too.
    if (token.quoted || token.text.empty() || error != std::errc() || end != last)
        Fail("the " + std::string(what) + " is a number, not \"" + token.text + "\"");
    if (value < min || value > max)
        Fail("the " + std::string(what) + " " + token.text + " is outside " + std::to_string(min) + " to " +
             std::to_string(max));
    return value;
}

int64_t RecordReader::Number(std::string_view what, int64_t min, int64_t max)
{
    return ToNumber(Next(what), what, min, max);
}

// This runs only once. Every token left after the positional arguments is read as an option. For
// example, with flags {"signed"}, the tokens size 8 signed give size = 8 and the flag signed. A
// name given twice fails.
void RecordReader::ReadOptions()
{
    if (m_optionsRead)
        return;
    m_optionsRead = true;
    while (m_next < m_record.args.size()) {
        const Token& key = m_record.args[m_next++];
        if (key.quoted)
            Fail("an option name is a word, not the text \"" + key.text + "\"");
        for (const auto& [name, option] : m_options) {
            if (name == key.text)
                Fail("the option " + key.text + " is given twice");
        }
        Option option;
        // An option that is not a flag takes the next token as its value, even when that token
        // looks like an option name.
        if (!m_flags.contains(key.text)) {
            if (m_next >= m_record.args.size())
                Fail("the option " + key.text + " has no value");
            option.value = m_record.args[m_next++];
        }
        m_options.emplace_back(key.text, std::move(option));
    }
}

// A flag comes back as an empty Token, so presence is told by has_value and not by the text. The
// option is marked used, which Finish checks.
std::optional<Token> RecordReader::Take(std::string_view key)
{
    ReadOptions();
    for (auto& [name, option] : m_options) {
        if (name != key)
            continue;
        option.used = true;
        return option.value ? option.value : Token{};
    }
    return std::nullopt;
}

bool RecordReader::Flag(std::string_view key)
{
    return Take(key).has_value();
}

std::optional<Token> RecordReader::TokenOption(std::string_view key)
{
    return Take(key);
}

std::optional<std::string> RecordReader::TextOption(std::string_view key)
{
    const std::optional<Token> token = Take(key);
    if (!token)
        return std::nullopt;
    if (!token->quoted)
        Fail("the option " + std::string(key) + " takes a quoted text, not " + token->text);
    return token->text;
}

std::optional<std::string> RecordReader::WordOption(std::string_view key)
{
    const std::optional<Token> token = Take(key);
    if (!token)
        return std::nullopt;
    if (token->quoted)
        Fail("the option " + std::string(key) + " takes a word, not a quoted text");
    return token->text;
}

std::optional<int64_t> RecordReader::NumberOption(std::string_view key, int64_t min, int64_t max)
{
    const std::optional<Token> token = Take(key);
    if (!token)
        return std::nullopt;
    return ToNumber(*token, key, min, max);
}

// Only the bare word var gives 255. A quoted "var" goes on to ToNumber and fails, and numbers must
// lie from 0 to 254.
std::optional<uint8_t> RecordReader::SizeOption(std::string_view key)
{
    const std::optional<Token> token = Take(key);
    if (!token)
        return std::nullopt;
    if (!token->quoted && token->text == "var")
        return uint8_t{255};
    return static_cast<uint8_t>(ToNumber(*token, key, 0, 254));
}

// Finish also reads the options if no one asked for them. So surplus positional tokens end up here
// as unknown options, or as an option without a value.
void RecordReader::Finish()
{
    ReadOptions();
    for (const auto& [name, option] : m_options) {
        if (!option.used)
            Fail("no option " + name + " here");
    }
}

}  // namespace tablegen
