// The user-interface tests share one QApplication on the offscreen platform, made before any test.
// Local times are UTC here, so a test's expected clock texts hold on any machine.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TZ", "UTC", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
