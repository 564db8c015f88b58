#include "tests/support/private_home.h"

#include <gtest/gtest.h>

namespace {

// No user-interface test (a file chooser's state, a settings file) reads or writes the user's home
// or configuration folder.
TEST(TestProgram, RunsInAHomeOfItsOwn)
{
    testing_support::ExpectAHomeOfItsOwn();
}

}  // namespace
