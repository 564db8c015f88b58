// The main of every test program outside the user interface's (whose main, in
// tests/ui/support/ui_test_main.cpp, also makes the QApplication): the tests run in a home of the
// program's own, made before anything reads HOME.
#include "tests/support/private_home.h"

#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv)
{
    std::optional<testing_support::PrivateHome> home;
    if (!testing_support::MakePrivateHome(home))
        return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
