// Texts of the signed status codes shared by the communications library, the gateway and the
// program: 0 is success, negative values are failures.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ErrorTextRow_s {
    int32_t code;
    char text[100];  // zero-terminated, at most 99 characters
};

inline constexpr std::size_t kErrorTextRowCount = 344;

// Rows grouped by topic; -482, -2084 and -2075 stand in two rows each, and the first one counts.
extern const ErrorTextRow_s ErrorTextTable[kErrorTextRowCount];

inline constexpr const char* kUndefinedErrorText = "Error Code meaning not defined!";

// The text of the first row with the code, or kUndefinedErrorText. The text lives for the
// whole process.
const char* ErrorCodeText(int32_t code);
// The text and the code as the command log shows them: "%s [%d]".
std::string FormatErrorCode(int32_t code);
