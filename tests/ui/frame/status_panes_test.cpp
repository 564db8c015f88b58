/*
 * Checks that ui::StatusPanes fills a QStatusBar with eight labels, each keyed by an id, each at a
 * fixed width, each placed left to right in a set order, and each starting empty. SetText and Text
 * round-trip a pane's text, and an id outside the set yields nullptr.
 */
#include "ui/frame/status_panes.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>

namespace {

TEST(StatusPanes, EightPanesOfFixedWidthLeftToRightInTheirOrder)
{
    QStatusBar bar;
    ui::StatusPanes panes(bar);
    // Ids paired with widths in bar order: 40016 precedes 40015, so the order on the bar is not
    // the order of the ids.
    const std::pair<int, int> expected[] = {{40009, 45}, {40010, 45}, {40011, 40}, {40012, 115},
                                            {40013, 63}, {40014, 65}, {40016, 200}, {40015, 200}};
    // The bar is sized and shown so that layout assigns the panes their widths and x positions
    // before they are read.
    bar.resize(1200, 24);
    bar.show();
    int left = -1;
    for (const auto& [id, width] : expected) {
        QLabel* pane = panes.Pane(id);
        ASSERT_NE(pane, nullptr) << id;
        EXPECT_EQ(pane->width(), width) << id;
        EXPECT_GT(pane->x(), left) << id;
        left = pane->x();
        EXPECT_EQ(panes.Text(id), QString()) << id;
    }
    panes.SetText(40011, "Open");
    EXPECT_EQ(panes.Text(40011), QString("Open"));
    EXPECT_EQ(panes.Pane(40017), nullptr);

    // A text wider than its pane widens it rather than being cut; a short one gives the width back.
    const QString wide = "Transfer Receive All, and then some more";
    panes.SetText(40012, wide);
    QLabel* mode = panes.Pane(40012);
    EXPECT_GE(mode->width(), mode->fontMetrics().horizontalAdvance(wide));
    panes.SetText(40012, " ");
    EXPECT_EQ(mode->width(), 115);
}

}  // namespace
