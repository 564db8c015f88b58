/*
 * Tests the settings keys of ui::settings and the helpers that read, write and delete their
 * values. The SettingsKeys tests run in UiFixture and check the values through the fixture's
 * settings object, which counts what is stored. SettingsWithoutStore checks how the helpers behave
 * when CurrentSettingsStore is null. ProgramSettings checks where a QtSettingsStore puts its file.
 */
#include "ui/common/settings_keys.h"

#include "platform/qt/qt_settings_store.h"
#include "tests/ui/support/ui_fixture.h"

#include <QCoreApplication>

#include <set>
#include <string>

namespace {

using namespace ui::settings;

class SettingsKeys : public ui_test::UiFixture {};

TEST_F(SettingsKeys, EveryKeyIsInTheSessionSectionUnderItsOwnName)
{
    std::set<std::string_view> names;
    for (const Key& key : kAllKeys) {
        EXPECT_EQ(key.section, "Session");
        EXPECT_TRUE(names.insert(key.name).second) << key.name;
        // Only a text key may carry missingText.
        EXPECT_TRUE(key.kind == ValueKind::Text || !key.missingText) << key.name;
    }
    EXPECT_EQ(names, (std::set<std::string_view>{"Version", "LogFileLocation", "Data", "Session-only", "Show-Time",
                                                 "Split-Clients"}));
}

TEST_F(SettingsKeys, MissingValuesReadAsTheirDefaults)
{
    EXPECT_EQ(ReadText(kVersion), std::nullopt);
    // A text key with missing-value text reads that text (here empty) when absent. kVersion has
    // none and reads nullopt, and the binary keys read nullopt.
    EXPECT_EQ(ReadText(kLogFileLocation), "");
    EXPECT_EQ(ReadText(kSessionOnly), "");
    EXPECT_EQ(ReadBinary(kSessionData), std::nullopt);
    EXPECT_EQ(ReadBinary(kShowTime), std::nullopt);

    // Writing an empty version makes the key present, so it then reads as an empty string instead
    // of nullopt.
    ASSERT_TRUE(WriteText(kVersion, ""));
    EXPECT_EQ(ReadText(kVersion), "");
}

TEST_F(SettingsKeys, DeletingTheSessionTakesEveryValueWithIt)
{
    const std::vector<uint8_t> blob(53, 0);
    ASSERT_TRUE(WriteText(kVersion, "0.1.0.0"));
    ASSERT_TRUE(WriteText(kLogFileLocation, "/tmp"));
    ASSERT_TRUE(WriteBinary(kSessionData, blob));
    ASSERT_TRUE(WriteText(kSessionOnly, "1f "));
    ASSERT_TRUE(WriteBinary(kShowTime, std::vector<uint8_t>(8, 0)));
    // Five keys were written, so five values are stored; DeleteSession must then leave none.
    EXPECT_EQ(settings.ValueCount(), 5u);

    ASSERT_TRUE(DeleteSession());
    EXPECT_EQ(settings.ValueCount(), 0u);
    EXPECT_EQ(ReadText(kVersion), std::nullopt);
}

TEST(SettingsWithoutStore, NothingIsReadOrWritten)
{
    // With no store, reads still give their defaults, while writes and DeleteSession report false.
    ASSERT_EQ(platform::CurrentSettingsStore(), nullptr);
    EXPECT_EQ(ReadText(kLogFileLocation), "");
    EXPECT_FALSE(WriteText(kVersion, "1"));
    EXPECT_FALSE(DeleteSession());
}

TEST(ProgramSettings, LiveUnderTheOrganisationAndTheExecutablesName)
{
    const platform::QtSettingsStore store;
    EXPECT_TRUE(store.FileName().endsWith(QStringLiteral("/Zelvane/") + QCoreApplication::applicationName() +
                                          QStringLiteral(".conf")))
        << store.FileName().toStdString();
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("keelsight_ui_common_tests"));
}

}  // namespace
