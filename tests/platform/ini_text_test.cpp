/*
 * Checks IniTextReadsAcrossLines, which says whether an INI text holds a line that the reader
 * would run on into the lines after it. The table holds texts as written and texts left by a cut
 * or a hand edit, each with the expected answer. The table runs once per entry through a
 * value-parameterized suite.
 */
#include "platform/ini_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IniTextCase {
    const char* name;
    std::string text;
    // True when a quote is left open past a line end, or a backslash continuation lands on a key
    // or a section header. A continuation onto plain text, a comment or an empty line is expected
    // to be false, as are quotes inside comments.
    bool readsAcrossLines;
};

// Found by argument-dependent lookup, so gtest prints a failing case by its name instead of
// dumping its text.
void PrintTo(const IniTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class IniText : public ::testing::TestWithParam<IniTextCase> {};

TEST_P(IniText, IsJudgedByHowTheReaderSplitsItsLines)
{
    EXPECT_EQ(platform::IniTextReadsAcrossLines(GetParam().text), GetParam().readsAcrossLines);
}

// What QSettings writes and what a cut or a hand edit leaves; in the comments, what it reads.
const IniTextCase kCases[] = {
    {"empty", "", false},
    {"as written: a blob quoted for its comma, with escaped line ends and quotes",
     "[Session]\nData=\"@ByteArray(\\x2\\0,\\r\\n\\\"q\\\"\\\\)\"\nVersion=0.1.0.0\n", false},
    {"as written: a text with ';' and '=' quoted", "[S]\nK=\"x;y=z,\\\"q\\\"\\nw\"\nL=1\n", false},
    {"as written: a text with spaces around it quoted", "[S]\nK=\" lead \"\n", false},
    {"as written: a name with a quote, escaped", "[Sec%22t]\nK%20%22x=1\n", false},
    {"as written, with CRLF line ends", "[S]\r\nK=\"a,b\"\r\nL=1\r\n", false},
    {"an escaped backslash before the line end", "[S]\nK=abc\\\\\nL=1\n", false},
    {"a quote in a comment line", "[S]\n; it said \"hello\n\t; and \"bye\nL=1\n", false},
    {"a quote in a comment after a value", "[S]\nK=a ; said \"hello\nL=1\n", false},  // K=a
    {"a quote closed on its own line in the middle of a value", "[S]\nK=a\"b,c\"d\nL=1\n", false},
    {"a line continued onto text", "[S]\nK=abc\\\ndef\nL=1\n", false},                  // K=abcdef
    {"a line continued with CRLF onto text", "[S]\r\nK=abc\\\r\ndef\r\nL=1\r\n", false},
    {"a line continued onto a comment", "[S]\nK=abc\\\n; c\nL=1\n", false},             // K=abc
    {"a line continued onto an empty line", "[S]\nK=abc\\\n\nL=1\n", false},
    {"a comment ending in a backslash", "[S]\n; c \\\nK=a ; c \\\nL=1\n", false},
    {"a backslash at the end of the text", "[S]\nK=abc\\", false},

    {"a quote cut at the end of the text", "[Session]\nVersion=1\nData=\"@ByteArray(ab,c", true},
    {"a quote cut at the end of the last line", "[Session]\nData=\"@ByteArray(ab,c\n", true},
    {"a quote cut with keys and a section below",  // Data takes every line below
     "[Session]\nData=\"@ByteArray(ab,c\nLogFileLocation=/x\n[Session.damaged]\nData=\"@ByteArray(1,2)\"\n", true},
    {"a quote closed on the next line", "[S]\nK=\"ab\ncd\"\nL=1\n", true},
    {"a quote cut, with CRLF line ends", "[S]\r\nK=\"a,b\r\nL=1\r\n", true},
    {"a quote cut, with CR line ends", "[S]\rK=\"a,b\rL=1\r", true},
    {"a quote in a section header", "[S\"]\nK=1\n[T]\nL=2\n", true},      // no key at all
    {"a quote after an escaped one", "[S]\nK=\"a\\\"\nL=1\n", true},
    {"a line continued onto a key", "[S]\nK=abc\\\nL=1\nM=2\n", true},      // K=abcL=1
    {"a line continued onto an indented key", "[S]\nK=abc\\\n   L=1\n", true},
    {"a line continued with CRLF onto a key", "[S]\r\nK=abc\\\r\nL=1\r\n", true},
    {"a line continued with LF CR onto a key", "[S]\nK=abc\\\n\rL=1\n", true},
    {"a line continued onto a section header", "[S]\nK=abc\\\n[T]\nM=2\n", true},  // M lands in S
    {"a line continued twice, then onto a key", "[S]\nK=a\\\nb\\\nc=d\n", true},
};

// With no name generator, the instances are numbered in table order, and PrintTo tells which case
// each number is.
INSTANTIATE_TEST_SUITE_P(Cases, IniText, ::testing::ValuesIn(kCases));

}  // namespace
