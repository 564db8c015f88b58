// The text of a settings file as QSettings' INI reader splits it into lines, judged without Qt.
// That reader keeps reading past a line's end while a quote is open, and past a line that ends in a
// backslash (a continued line), and says nothing: a value cut before its closing quote takes every
// line after it, keys and section headers alike. QSettings never writes a value over more than one
// line (it escapes line ends, quotes and backslashes, and quotes a value with ';', ',' or '='), so
// such a text is one it did not write whole.
#pragma once

#include <string_view>

namespace platform {

// Whether the reader would take a value across lines in a way that loses lines: a quote still open
// at a line's end (or at the end of the text), or a line continued onto one that would be a key or
// a section header on its own. A line continued onto plain text, and anything in a comment, is not.
bool IniTextReadsAcrossLines(std::string_view text);

}  // namespace platform
