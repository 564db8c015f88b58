/*
 * Checks the error text table and the two lookups over it: ErrorCodeText gives a code's text, and
 * FormatErrorCode appends the code in brackets. The table tests pin down its shape: success in row
 * 0, negative codes after it, and exactly which codes appear twice.
 */
#include "link/app/error_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>

namespace {

TEST(ErrorTextTableTest, HasItsRowsWithSuccessFirstAndOnlyFailuresAfter)
{
    EXPECT_EQ(ErrorTextTable[0].code, 0);
    EXPECT_STREQ(ErrorTextTable[0].text, "No Error detected");
    for (std::size_t i = 1; i < kErrorTextRowCount; ++i) {
        EXPECT_LT(ErrorTextTable[i].code, 0) << "row " << i;
        // strnlen is bounded by the field size, so a length equal to that size would mean no
        // terminator inside the field.
        const std::size_t length = strnlen(ErrorTextTable[i].text, sizeof ErrorTextTable[i].text);
        EXPECT_GT(length, 0u) << "row " << i;
        EXPECT_LT(length, sizeof ErrorTextTable[i].text) << "row " << i;
    }
}

// Counts rows per code and keeps only codes seen more than once, so a new duplicate or a lost one
// changes the map.
TEST(ErrorTextTableTest, OnlyThreeCodesStandInTwoRows)
{
    std::map<int32_t, int> rows;
    for (const ErrorTextRow_s& row : ErrorTextTable)
        ++rows[row.code];
    std::map<int32_t, int> twice;
    for (const auto& [code, count] : rows) {
        if (count > 1)
            twice[code] = count;
    }
    EXPECT_EQ(twice, (std::map<int32_t, int>{{-2084, 2}, {-2075, 2}, {-482, 2}}));
}

TEST(ErrorTextTableTest, FirstRowWithACodeGivesItsText)
{
    for (int32_t code : {-482, -2084, -2075}) {
        const ErrorTextRow_s* first = nullptr;
        const ErrorTextRow_s* second = nullptr;
        for (const ErrorTextRow_s& row : ErrorTextTable) {
            // The conditional yields an lvalue: the first match goes into first, and any later
            // match into second.
            if (row.code == code)
                (first == nullptr ? first : second) = &row;
        }
        ASSERT_NE(second, nullptr);
        EXPECT_STRNE(first->text, second->text) << code;
        // For each duplicated code, the lookup must give the first row's text; the two texts
        // differ, so returning the second row's text would fail.
        EXPECT_EQ(ErrorCodeText(code), first->text) << code;
    }
}

struct TextCase {
    int32_t code;
    const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.code; }

class ErrorCodeTextTest : public ::testing::TestWithParam<TextCase> {};

// Codes absent from the table, whether positive, between rows or INT32_MIN, all give the same
// undefined text.
TEST_P(ErrorCodeTextTest, ReadsTheTextOfTheCode) { EXPECT_STREQ(ErrorCodeText(GetParam().code), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Codes, ErrorCodeTextTest,
    ::testing::Values(TextCase{0, "No Error detected"}, TextCase{-82, "Comms Port Baud Code enumeration invalid!"},
                      TextCase{-496, "Data Not Valid!"},
                      TextCase{-1175, "Comms Library Port Number Cannot Open!"},
                      TextCase{-1176, "Comms Library Port Number Doesn't Exist!"},
                      TextCase{-1188, "Comms Library Port Access Denied!"},
                      TextCase{-1199, "Unspecified Zelvane Comms Library error!"},
                      TextCase{-1127, "Comms JQT Message aborted (due to an error)!"},
                      TextCase{-1398, "Buffer Full: new data not added!"},
                      TextCase{-1797, "Repository not found!"}, TextCase{-1896, "DLL not loaded yet!"},
                      TextCase{-1897, "DLL not created yet!"}, TextCase{-1898, "DLL invalid export!"},
                      TextCase{-1899, "DLL not found!"},
                      TextCase{1, "Error Code meaning not defined!"},
                      TextCase{-100, "Error Code meaning not defined!"},
                      TextCase{-5000, "Error Code meaning not defined!"},
                      TextCase{INT32_MIN, "Error Code meaning not defined!"}));

// The format is the text, a space, then the code in square brackets; unknown codes get the same
// form.
TEST(FormatErrorCodeTest, ShowsTheTextThenTheCodeInBrackets)
{
    EXPECT_EQ(FormatErrorCode(-1175), "Comms Library Port Number Cannot Open! [-1175]");
    EXPECT_EQ(FormatErrorCode(-1896), "DLL not loaded yet! [-1896]");
    EXPECT_EQ(FormatErrorCode(-5000), "Error Code meaning not defined! [-5000]");
}

}  // namespace
