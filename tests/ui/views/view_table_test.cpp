// The views' table: each row's view is made by its own folder, of the row's kind.
#include "tests/ui/support/doc_fixture.h"
#include "ui/document/conn_doc.h"
#include "ui/views/conn_view.h"
#include "ui/views/view_kind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

namespace {

class ViewTable : public ui_test::DocFixture {
protected:
    ViewTable()
    {
        // The services must exist before the document is created, because Create takes them and
        // the library from the fixture.
        MakeServices();
        doc = CNMEAConnDoc::Create(*services, library.get());
    }
    // Releases the document while the fixture's services and library that it was created with
    // still exist.
    ~ViewTable() override { doc.reset(); }

    std::unique_ptr<CNMEAConnDoc> doc;
};

TEST_F(ViewTable, EachRowMakesAViewOfItsOwnKindAndClassForTheDocument)
{
    std::set<std::string> classes;
    std::set<std::string> labels;
    for (const ui::ViewSpec& spec : ui::ViewSpecs()) {
        SCOPED_TRACE(spec.label);
        // Each row's kind is handed to the view factory together with the one document every view
        // must refer back to.
        std::unique_ptr<CConnView> view(ui::CreateView(spec.kind, *doc));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Kind(), spec.kind);
        EXPECT_EQ(&view->GetDocument(), doc.get());
        // typeid on the dereferenced view gives its dynamic class, so a plain CConnView here means
        // the row has no view class of its own.
        EXPECT_NE(typeid(*view), typeid(CConnView)) << "a view of its own";
        // The sets drop duplicates, so their sizes match the row count only when every row has a
        // distinct class and a distinct label.
        classes.insert(typeid(*view).name());
        labels.insert(spec.label);
    }
    EXPECT_EQ(classes.size(), ui::ViewSpecs().size()) << "no two rows make the same view";
    EXPECT_EQ(labels.size(), ui::ViewSpecs().size()) << "no two tabs share a label";
}

TEST_F(ViewTable, AKindOutsideTheTableGetsAnEmptyViewRatherThanNone)
{
    // The table's size is used as a kind that no row has.
    const auto outside = static_cast<ui::ViewKind>(ui::ViewSpecs().size());
    std::unique_ptr<CConnView> view(ui::CreateView(outside, *doc));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Kind(), outside);
    EXPECT_STREQ(ui::TabLabel(outside), "");
}

// The first tab of each column is in front when a connection's window opens: its view is built with
// the window, never at a later need.
TEST(ViewBuilding, TheFirstViewOfEachColumnIsBuiltWithTheWindow)
{
    for (ui::Column column : {ui::Column::Left, ui::Column::Right}) {
        const auto first = std::find_if(ui::ViewSpecs().begin(), ui::ViewSpecs().end(),
                                        [column](const ui::ViewSpec& spec) { return spec.column == column; });
        ASSERT_NE(first, ui::ViewSpecs().end());
        // The first row found for a column is the one in front, so it must be built at start and
        // serve every gateway family.
        EXPECT_EQ(first->built, ui::Built::AtStart) << first->label;
        EXPECT_EQ(first->families, ui::kEveryGateway) << first->label << " is always there to be in front";
        EXPECT_EQ(ui::BuiltWhen(first->kind), ui::Built::AtStart);
    }
    const auto outside = static_cast<ui::ViewKind>(ui::ViewSpecs().size());
    // A kind outside the table also counts as built at start.
    EXPECT_EQ(ui::BuiltWhen(outside), ui::Built::AtStart);
}

TEST(ViewFamilies, AViewServesTheFamiliesOfItsRowAndOneForEveryGatewayServesAll)
{
    // Serves tests a family index against a family mask: family 2 is in the NMEA 2000 mask, while
    // 1 and 0 are not, but 1 is in the mask that joins 0183 and 2000.
    EXPECT_TRUE(ui::Serves(ui::kNmea2000Gateways, 2));
    EXPECT_FALSE(ui::Serves(ui::kNmea2000Gateways, 1));
    EXPECT_FALSE(ui::Serves(ui::kNmea2000Gateways, 0));
    EXPECT_TRUE(ui::Serves(ui::kNmea0183Gateways | ui::kNmea2000Gateways, 1));
    // The every-gateway mask accepts families 0 through 31 and rejects -1 and 32, which lie
    // outside that range.
    for (int family : {0, 1, 2, 31})
        EXPECT_TRUE(ui::Serves(ui::kEveryGateway, family)) << family;
    EXPECT_FALSE(ui::Serves(ui::kEveryGateway, -1));
    EXPECT_FALSE(ui::Serves(ui::kEveryGateway, 32));
}

}  // namespace
