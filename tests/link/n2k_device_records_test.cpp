/*
 * Checks the plain record types that hold what the bus reports about a device: the packed NAME
 * fields, the product record, the fixed text slots of the configuration record and the per-node
 * entry. The configuration tests write and read through SetConfigurationText and
 * ConfigurationText, then look at the raw bytes in info.text to see where the terminator lands and
 * that neighbouring slots stay untouched.
 */
#include "link/model/n2k_device_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// unique number, manufacturer, instance lower, instance upper, function, class, system instance,
// industry group
using NameFields = std::array<unsigned, 8>;

// Reads the eight NAME fields into one array in NameFields order, so a whole NAME is compared in
// one EXPECT_EQ and a failure prints every field at once.
NameFields FieldsOf(const sCANName& n)
{
    return {n.uniqueNumber,  n.manufacturerCode, n.deviceInstanceLower, n.deviceInstanceUpper,
            n.deviceFunction, n.deviceClass,      n.systemInstance,      n.industryGroup};
}

TEST(CANNameTest, NewNameIsAllZero) { EXPECT_EQ(FieldsOf(sCANName{}), (NameFields{})); }

TEST(CANNameTest, EachFieldHoldsItsFullRangeWithoutTouchingItsNeighbours)
{
    // Four fields are first set to the largest values the test expects them to keep while the
    // other four stay zero, then those four are filled too; a field spilling into a neighbour
    // would show as a changed zero or a changed maximum.
    sCANName name;
    name.uniqueNumber = 0x1FFFFF;
    name.deviceInstanceUpper = 31;
    name.deviceClass = 127;
    name.industryGroup = 7;
    EXPECT_EQ(FieldsOf(name), (NameFields{0x1FFFFF, 0, 0, 31, 0, 127, 0, 7}));

    name.manufacturerCode = 2047;
    name.deviceInstanceLower = 7;
    name.deviceFunction = 255;
    name.systemInstance = 15;
    EXPECT_EQ(FieldsOf(name), (NameFields{0x1FFFFF, 2047, 7, 31, 255, 127, 15, 7}));
}

TEST(ProductInformationTest, AssignmentGivesAnIndependentCopy)
{
    sProductInformation source;
    source.nmea2000DatabaseVersion = 2100;
    source.productCode = 1234;
    source.modelId = "Wind Sensor";
    source.softwareVersionCode = "1.2.3";
    sProductInformation copy;
    copy = source;
    // Changing the copy's strings after assignment must leave the source's strings as they were.
    copy.modelId[0] = 'X';
    copy.softwareVersionCode.clear();
    EXPECT_EQ(source.modelId, "Wind Sensor");
    EXPECT_EQ(source.softwareVersionCode, "1.2.3");
    EXPECT_EQ(copy.nmea2000DatabaseVersion, 2100u);
    EXPECT_EQ(copy.productCode, 1234u);
}

TEST(ConfigurationInformationTest, SeventyOneCharactersFitTheSlotWithTheirTerminator)
{
    sConfigurationInformation info;
    const std::string text(71, 'a');
    // Seventy-one characters are the most a slot takes, and the terminator lands at index 71.
    SetConfigurationText(info, kInstallationDescription2, text);
    EXPECT_EQ(ConfigurationText(info, kInstallationDescription2), text);
    EXPECT_EQ(info.text[kInstallationDescription2][71], '\0');
}

TEST(ConfigurationInformationTest, LongerTextIsCutToSeventyOneCharacters)
{
    sConfigurationInformation info;
    // The next slot is filled first, so that cutting the 200-character text can be seen not to
    // write past the end of its own slot.
    SetConfigurationText(info, kManufacturerInformation, "x");
    SetConfigurationText(info, kInstallationDescription2, std::string(200, 'b'));
    EXPECT_EQ(ConfigurationText(info, kInstallationDescription2), std::string(71, 'b'));
    EXPECT_EQ(info.text[kInstallationDescription2][71], '\0');
    EXPECT_EQ(ConfigurationText(info, kManufacturerInformation), "x") << "the next slot is untouched";
    EXPECT_EQ(ConfigurationText(info, kInstallationDescription1), "");
}

TEST(ConfigurationInformationTest, ShorterTextReplacesTheWholeSlot)
{
    sConfigurationInformation info;
    SetConfigurationText(info, kInstallationDescription1, "Engine room, port side");
    SetConfigurationText(info, kInstallationDescription1, "Mast");
    EXPECT_EQ(ConfigurationText(info, kInstallationDescription1), "Mast");
    // The old text was 22 characters long; a zero at index 10, past "Mast" and its terminator,
    // shows that the rest of the slot was cleared and not just terminated after four characters.
    EXPECT_EQ(info.text[kInstallationDescription1][10], '\0');
}

TEST(ConfigurationInformationTest, UnterminatedSlotIsNeverReadBeyondItsEnd)
{
    sConfigurationInformation info;
    // Every byte of every slot is 'z', so no terminator exists; the read must stop at the slot's
    // length instead of running into the next slot.
    std::memset(info.text, 'z', sizeof info.text);
    EXPECT_EQ(ConfigurationText(info, kInstallationDescription1).size(), kConfigurationTextSlot);
}

TEST(ConfigurationInformationTest, BadSlotIndexChangesAndReadsNothing)
{
    sConfigurationInformation info;
    // Index 3 and -1 lie outside the slots; neither write may land in any slot, and reading index
    // 3 gives an empty string.
    SetConfigurationText(info, 3, "x");
    SetConfigurationText(info, -1, "x");
    EXPECT_EQ(ConfigurationText(info, 3), "");
    for (const auto& slot : info.text)
        EXPECT_EQ(slot[0], '\0');
}

TEST(NodeInformationTest, NewEntryIsInvalidAndEmpty)
{
    const sNodeInformation node;
    // A default node has all three valid flags at zero and no configuration slot marked present.
    EXPECT_EQ(node.nameValid, 0);
    EXPECT_EQ(node.productValid, 0);
    EXPECT_EQ(node.configurationValid, 0);
    EXPECT_TRUE(node.product.modelId.empty());
    EXPECT_EQ(node.configuration.present[0] | node.configuration.present[1] | node.configuration.present[2], 0);
}

}  // namespace
