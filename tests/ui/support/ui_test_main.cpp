// The user-interface tests share one QApplication on the offscreen platform, made before any test,
// and run in a home of the program's own (tests/support/private_home.h), made before anything
// reads HOME.
// Its virtual desktop is two screens side by side, 1920 x 1200 and 1280 x 1024 to its right, so a
// test can place windows on either and off both. Local times are UTC here, so a test's expected
// clock texts hold on any machine.
#include "tests/support/private_home.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// The platform's description of the virtual screens, in a file of its own for this run.
std::string WriteScreens()
{
    char path[] = "/tmp/keelsight-ui-screens-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    static const char kScreens[] =
        R"({"screens": [)"
        R"({"name": "Left", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
        R"({"name": "Right", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})"
        R"(]})";
    const bool written = write(fd, kScreens, sizeof kScreens - 1) == static_cast<ssize_t>(sizeof kScreens - 1);
    close(fd);
    return written ? std::string(path) : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    std::optional<testing_support::PrivateHome> home;
    try {
        home.emplace();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "The tests need a home of their own and none could be made: %s\n", e.what());
        return 1;
    }
    const std::string screens = WriteScreens();
    const std::string platform = screens.empty() ? "offscreen" : "offscreen:configfile=" + screens;
    setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        QApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!screens.empty())
        std::remove(screens.c_str());
    return result;
}
