// The user-interface tests share one QApplication on the offscreen platform, made before any test,
// and run in a home of the program's own (tests/support/private_home.h), made before anything
// reads HOME.
// Its virtual desktop is two screens side by side, 1920 x 1200 and 1280 x 1024 to its right, so a
// test can place windows on either and off both; KEELSIGHT_UI_SCREEN="<width>x<height>@<ratio>"
// makes it one screen of that many pixels shown at that device pixel ratio instead. Local times are
// UTC here, so a test's expected clock texts hold on any machine.
#include "tests/support/private_home.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

constexpr char kTwoScreens[] =
    R"({"screens": [)"
    R"({"name": "Left", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
    R"({"name": "Right", "x": 1920, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1})"
    R"(]})";

// The screens of KEELSIGHT_UI_SCREEN, the two screens without it; nothing for a value that does not
// read as one screen.
std::optional<std::string> Screens()
{
    const char* chosen = std::getenv("KEELSIGHT_UI_SCREEN");
    if (chosen == nullptr || *chosen == '\0')
        return std::string(kTwoScreens);
    int width = 0;
    int height = 0;
    double ratio = 0;
    int read = 0;
    if (std::sscanf(chosen, "%dx%d@%lf%n", &width, &height, &ratio, &read) != 3 || chosen[read] != '\0' ||
        width <= 0 || height <= 0 || ratio < 1 || ratio > 4)
        return std::nullopt;
    // The scale a desktop sets by its dots per inch, which Qt makes the device pixel ratio.
    char screen[256];
    std::snprintf(screen, sizeof screen,
                  R"({"screens": [{"name": "Only", "x": 0, "y": 0, "width": %d, "height": %d, "logicalDpi": %g, )"
                  R"("logicalBaseDpi": 96, "dpr": 1}]})",
                  width, height, 96 * ratio);
    return std::string(screen);
}

// The platform's description of the virtual screens, in a file of its own for this run.
std::string WriteScreens(const std::string& screens)
{
    char path[] = "/tmp/keelsight-ui-screens-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    const bool written = write(fd, screens.data(), screens.size()) == static_cast<ssize_t>(screens.size());
    close(fd);
    return written ? std::string(path) : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    std::optional<testing_support::PrivateHome> home;
    if (!testing_support::MakePrivateHome(home))
        return 1;
    const std::optional<std::string> chosen = Screens();
    if (!chosen) {
        std::fprintf(stderr, "KEELSIGHT_UI_SCREEN is not \"<width>x<height>@<ratio>\": %s\n",
                     std::getenv("KEELSIGHT_UI_SCREEN"));
        return 2;
    }
    const std::string screens = WriteScreens(*chosen);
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
