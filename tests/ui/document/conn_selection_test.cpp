/*
 * Tests the selection that a connection document owns: which stored message is highlighted and
 * which bus device is shown. The fixture builds a document, then counts each MessageChanged and
 * DeviceChanged signal the selection raises. Tests drive the selection directly, feed address
 * claims straight into the document's bus, and fire the device's port-closed event. Together they
 * check that a signal fires only on a real change, and that a device is shown only while some view
 * shows devices. They also check that the shown device follows its NAME as claims move it between
 * addresses.
 */
#include "ui/document/conn_selection.h"

#include "tests/ui/support/doc_link.h"
#include "tests/ui/support/doc_fixture.h"
#include "ui/document/conn_doc.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every NAME built here shares the same fixed fields, so two devices differ only in their unique
// number (and, where a test sets it, the instance).
sCANName Name(uint32_t unique)
{
    sCANName name{};
    name.uniqueNumber = unique;
    name.manufacturerCode = 273;
    name.deviceClass = 60;
    name.deviceFunction = 140;
    name.industryGroup = 4;
    return name;
}

class ConnSelectionTest : public ui_test::DocFixture {
protected:
    ConnSelectionTest()
    {
        // The services must exist before the document, since Create takes them by reference.
        MakeServices();
        doc = CNMEAConnDoc::Create(*services, library.get());
        watch.Connect(Selection().MessageChanged, [this] {
            ++messageChanges;
            return 0;
        });
        watch.Connect(Selection().DeviceChanged, [this] {
            ++deviceChanges;
            return 0;
        });
    }
    ~ConnSelectionTest() override
    {
        // Disconnects while the selection's signals still exist, then releases the document.
        watch.DisconnectAll();
        doc.reset();
    }

    CConnSelection& Selection() { return doc->Selection(); }
    // Acts as if a claim for that address had arrived on the bus, without going through the port.
    void Claim(uint8_t address, sCANName name) { ui_test::Link(*doc).m_bus.ProcessAddressClaim(address, name); }

    std::unique_ptr<CNMEAConnDoc> doc;
    ScopedConnections watch;
    int messageChanges = 0;
    int deviceChanges = 0;
};

TEST_F(ConnSelectionTest, TheHighlightedMessageChangesOnlyWhenItsStoreOrEntryDoes)
{
    Selection().Highlight(SelectedStore_e::N2K, 3);
    Selection().Highlight(SelectedStore_e::N2K, 3);
    EXPECT_EQ(messageChanges, 1);
    Selection().Highlight(SelectedStore_e::N183, 3);
    EXPECT_EQ(messageChanges, 2);
    EXPECT_EQ(Selection().Highlighted(), (CConnSelection::Message{SelectedStore_e::N183, 3}));
    // The negative highlight and the clear below together raise the count by exactly one, from 2
    // to 3.
    Selection().Highlight(SelectedStore_e::N2K, -1);
    EXPECT_EQ(Selection().Highlighted(), CConnSelection::Message{}) << "a negative entry is no message";
    Selection().ClearMessage();
    EXPECT_EQ(messageChanges, 3);
}

TEST_F(ConnSelectionTest, ADeviceIsShownOnlyWhileAViewShowsDevicesWithItsNameOnceClaimed)
{
    // The claim alone shows nothing: showing needs a view that shows devices.
    Claim(35, Name(2));
    Selection().ShowDevice(35);
    EXPECT_FALSE(Selection().Shown().shown) << "no view shows devices";
    EXPECT_EQ(deviceChanges, 0);

    Selection().AddDeviceView();
    Selection().ShowDevice(35);
    Selection().ShowDevice(35);
    // The repeated ShowDevice(35) is not a change, so the count stays at 1.
    EXPECT_EQ(deviceChanges, 1);
    ASSERT_TRUE(Selection().Shown().shown);
    EXPECT_EQ(Selection().Shown().address, 35);
    EXPECT_TRUE(Selection().Shown().named);
    EXPECT_EQ(Selection().Shown().name.uniqueNumber, 2u);

    Selection().ShowDevice(50);
    EXPECT_EQ(Selection().Shown().address, 50);
    EXPECT_FALSE(Selection().Shown().named) << "no claim seen from 50";

    Selection().RemoveDeviceView();
    EXPECT_FALSE(Selection().Shown().shown) << "the last view that shows devices went";
    // Three changes: showing 35, moving to 50 and the last device view going.
    EXPECT_EQ(deviceChanges, 3);
}

TEST_F(ConnSelectionTest, TheShownDeviceIsFollowedByItsName)
{
    Selection().AddDeviceView();
    const struct {
        const char* name;
        bool claimedFirst;  // the device's claim was seen before it was shown at 35
        uint8_t claimAt;
        uint32_t claimer;    // the claiming device's unique number; the shown one's is 2
        uint8_t instance;
        int shownAt;  // -1: none
        int changes;  // of the device after it was shown
    } cases[] = {
        {"it moves to another address", true, 40, 2, 0, 40, 1},
        {"it claims again with another instance", true, 35, 2, 1, 35, 0},
        {"another device takes its address", true, 35, 9, 0, -1, 1},
        {"another device claims elsewhere", true, 41, 9, 0, 35, 0},
        {"its first claim names it", false, 35, 2, 0, 35, 1},
        {"unnamed, another address's claim leaves it", false, 40, 2, 0, 35, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the port leaves no device shown, and clearing the nodes forgets every earlier
        // claim, so each case starts from an empty bus.
        ui_test::Link(*doc).m_device.m_portEvents.Closed.Fire();
        ui_test::Link(*doc).m_bus.nodes.clear();
        if (c.claimedFirst)
            Claim(35, Name(2));
        Selection().ShowDevice(35);
        // Counts only what the claim below causes, not the ShowDevice above.
        deviceChanges = 0;
        sCANName claimer = Name(c.claimer);
        claimer.deviceInstanceLower = c.instance;
        Claim(c.claimAt, claimer);
        EXPECT_EQ(deviceChanges, c.changes);
        if (c.shownAt < 0) {
            EXPECT_FALSE(Selection().Shown().shown);
            continue;
        }
        ASSERT_TRUE(Selection().Shown().shown);
        EXPECT_EQ(Selection().Shown().address, c.shownAt);
        // The shown device is named if its claim was seen before, or if this claim landed on 35.
        // For example, "its first claim names it" has claimedFirst false and claimAt 35, so it is
        // named.
        EXPECT_EQ(Selection().Shown().named, c.claimedFirst || c.claimAt == 35);
    }
    Selection().RemoveDeviceView();
}

// An address conflict: another device claims the shown device's address, which then claims
// another one, or its own again when it wins.
TEST_F(ConnSelectionTest, ADevicePushedOutOfItsAddressIsShownAgainWhereItClaimsNext)
{
    Selection().AddDeviceView();
    const struct {
        const char* name;
        bool chooseAnother;  // the user shows another device in between
        uint8_t reclaimAt;
        int shownAt;
    } cases[] = {
        {"it moves on", false, 40, 40},
        {"it wins its address back", false, 35, 35},
        {"the user chose another device", true, 40, 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_test::Link(*doc).m_device.m_portEvents.Closed.Fire();
        ui_test::Link(*doc).m_bus.nodes.clear();
        // Device 2 sits at 35 and device 3 at 36, so ShowDevice(36) has a claimed device to
        // choose.
        Claim(35, Name(2));
        Claim(36, Name(3));
        Selection().ShowDevice(35);
        // Device 9 takes address 35, and the selection no longer shows device 2.
        Claim(35, Name(9));
        EXPECT_FALSE(Selection().Shown().shown) << "pushed out";
        if (c.chooseAnother)
            Selection().ShowDevice(36);
        // Device 2 reclaims at 40 or 35; it is shown again there unless the user showed 36 in
        // between, which keeps 36.
        Claim(c.reclaimAt, Name(2));
        ASSERT_TRUE(Selection().Shown().shown);
        EXPECT_EQ(Selection().Shown().address, c.shownAt);
    }
    Selection().RemoveDeviceView();
}

TEST_F(ConnSelectionTest, ThePortClosingLeavesNoDeviceShownAndKeepsTheHighlightedMessage)
{
    Selection().AddDeviceView();
    Selection().ShowDevice(35);
    Selection().Highlight(SelectedStore_e::N2K, 0);
    ui_test::Link(*doc).m_device.m_portEvents.Closed.Fire();
    EXPECT_FALSE(Selection().Shown().shown);
    // Closing the port clears the shown device but not the highlighted message.
    EXPECT_EQ(Selection().Highlighted().entry, 0) << "the list the message is highlighted in says";
    Selection().RemoveDeviceView();
}

}  // namespace
