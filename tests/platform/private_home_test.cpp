#include "tests/support/private_home.h"

#include <gtest/gtest.h>

namespace {

// No test of this program reads or writes the user's home or configuration folder.
TEST(TestProgram, RunsInAHomeOfItsOwn)
{
    testing_support::ExpectAHomeOfItsOwn();
}

}  // namespace
