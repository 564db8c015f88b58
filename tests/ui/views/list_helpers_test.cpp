#include "ui/views/list_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

// Notes each cell it is asked to paint.
class NotingDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    std::multiset<Cell> painted;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const_cast<NotingDelegate*>(this)->painted.insert({index.row(), index.column()});
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// A table whose changes are announced as ranges, as the message list's are.
class RangeModel final : public QStandardItemModel {
public:
    RangeModel() : QStandardItemModel(30, 8)
    {
        for (int row = 0; row < rowCount(); ++row)
            for (int column = 0; column < columnCount(); ++column)
                setItem(row, column, new QStandardItem(QStringLiteral("r%1 c%2").arg(row).arg(column)));
    }
    void Changed(Cell topLeft, Cell bottomRight)
    {
        emit dataChanged(index(topLeft.first, topLeft.second), index(bottomRight.first, bottomRight.second),
                         {Qt::DisplayRole});
    }
};

struct ReportList : ::testing::Test {
    ReportList()
    {
        list.setModel(&model);
        list.setItemDelegate(&delegate);
        for (int column = 0; column < model.columnCount(); ++column)
            list.setColumnWidth(column, 90);
        list.resize(800, 1000);
        list.show();
        QApplication::processEvents();
        delegate.painted.clear();
    }

    // Announces the ranges, lets the list paint, and returns the cells it painted.
    std::multiset<Cell> PaintedAfter(const std::vector<std::pair<Cell, Cell>>& ranges)
    {
        delegate.painted.clear();
        for (const auto& [topLeft, bottomRight] : ranges)
            model.Changed(topLeft, bottomRight);
        QApplication::processEvents();
        return std::exchange(delegate.painted, {});
    }

    RangeModel model;
    NotingDelegate delegate;
    ui::CReportListCtrl list;
};

std::multiset<Cell> CellsOf(const std::vector<std::pair<Cell, Cell>>& ranges)
{
    std::multiset<Cell> cells;
    for (const auto& [topLeft, bottomRight] : ranges)
        for (int row = topLeft.first; row <= bottomRight.first; ++row)
            for (int column = topLeft.second; column <= bottomRight.second; ++column)
                cells.insert({row, column});
    return cells;
}

TEST_F(ReportList, AChangeToAFewCellsRepaintsThoseCellsAloneAndEachOnce)
{
    const std::vector<std::vector<std::pair<Cell, Cell>>> cases = {
        {{{5, 5}, {5, 7}}},                                    // one row's last three cells
        {{{1, 5}, {1, 7}}, {{4, 5}, {4, 7}}, {{9, 5}, {9, 7}}},  // three rows apart
        {{{3, 5}, {4, 7}}},                                    // two rows together
        {{{12, 0}, {12, 0}}, {{12, 2}, {12, 3}}},              // a cell and its neighbours' range
        {{{29, 6}, {29, 7}}},                                  // the last row
    };
    for (const auto& ranges : cases) {
        SCOPED_TRACE(::testing::PrintToString(ranges));
        EXPECT_EQ(PaintedAfter(ranges), CellsOf(ranges));
    }
}

TEST_F(ReportList, AChangeToManyCellsStillRepaintsEveryOneOfThem)
{
    const std::vector<std::pair<Cell, Cell>> wholeColumns = {{{0, 5}, {29, 7}}};
    const std::multiset<Cell> painted = PaintedAfter(wholeColumns);
    for (const Cell& cell : CellsOf(wholeColumns))
        EXPECT_EQ(painted.count(cell), 1u) << cell.first << ", " << cell.second;
}

// The keys that ask for a menu from the keyboard, each press once; any other key, and a mouse's
// request, ask for none. A keyboard request from elsewhere (the window system sends one ahead of the
// Menu key's press, which then goes to the menu that is up) is served as well.
TEST_F(ReportList, TheMenuKeyAndShiftF10AskForTheKeyboardMenuOnce)
{
    int asked = 0;
    int rightClicks = 0;
    list.onKeyboardMenu = [&] { ++asked; };
    list.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&list, &QWidget::customContextMenuRequested, [&] { ++rightClicks; });
    const QPoint inRow = list.visualRect(model.index(3, 2)).center();
    const struct {
        const char* name;
        std::function<void()> press;
        int asked;
    } cases[] = {
        {"Menu", [&] { QTest::keyClick(&list, Qt::Key_Menu); }, 1},
        {"Shift+F10", [&] { QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier); }, 1},
        {"F10", [&] { QTest::keyClick(&list, Qt::Key_F10); }, 0},
        {"Ctrl+F10", [&] { QTest::keyClick(&list, Qt::Key_F10, Qt::ControlModifier); }, 0},
        {"Down", [&] { QTest::keyClick(&list, Qt::Key_Down); }, 0},
        {"the window system's request for the Menu key",
         [&] {
             QContextMenuEvent request(QContextMenuEvent::Keyboard, inRow, list.viewport()->mapToGlobal(inRow));
             QApplication::sendEvent(&list, &request);
         },
         1},
        {"a right-click",
         [&] {
             QContextMenuEvent request(QContextMenuEvent::Mouse, inRow, list.viewport()->mapToGlobal(inRow));
             QApplication::sendEvent(list.viewport(), &request);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        rightClicks = 0;
        c.press();
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(rightClicks, std::string_view(c.name) == "a right-click" ? 1 : 0);
    }
}

// A row out of sight comes into view, with the cell the menu is for, and the menu's place is the
// middle of that cell on screen.
TEST_F(ReportList, AKeyboardMenuIsPlacedAtItsCellBroughtIntoView)
{
    list.resize(300, 200);
    list.scrollToTop();
    QApplication::processEvents();
    for (const Cell& cell : {Cell{25, 6}, Cell{0, 0}, Cell{12, 3}}) {
        SCOPED_TRACE(::testing::PrintToString(cell));
        const QPoint place = ui::RowMenuPlace(list, cell.first, cell.second);
        const QRect shown = list.visualRect(model.index(cell.first, cell.second));
        ASSERT_TRUE(list.viewport()->rect().contains(shown)) << "the cell is in view";
        EXPECT_EQ(place, list.viewport()->mapToGlobal(shown.center()));
    }
}

}  // namespace

// Every key that moves the highlight to another row tells the view, as Up and Down do, so that what
// the view shows for its highlighted row follows it; a key that leaves the row tells nothing.
TEST_F(ReportList, EveryKeyThatMovesTheHighlightToAnotherRowTellsTheView)
{
    list.resize(300, 200);
    // As the report lists are: a typed letter searches, it edits nothing.
    list.setEditTriggers(QAbstractItemView::NoEditTriggers);
    int told = 0;
    list.onArrowKey = [&] { ++told; };
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool moves;
    } cases[] = {
        {"Down", Qt::Key_Down, Qt::NoModifier, true},
        {"Up", Qt::Key_Up, Qt::NoModifier, true},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, true},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, true},
        {"End, to the row's last cell", Qt::Key_End, Qt::NoModifier, false},
        {"Home, to the row's first cell", Qt::Key_Home, Qt::NoModifier, false},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, true},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, true},
        {"Right", Qt::Key_Right, Qt::NoModifier, false},
        {"Left", Qt::Key_Left, Qt::NoModifier, false},
        // Last: the letters typed within a moment make one search.
        {"a row's first letter", Qt::Key_R, Qt::NoModifier, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        list.setCurrentIndex(model.index(12, 2));
        told = 0;
        QTest::keyClick(&list, c.key, c.modifiers);
        EXPECT_EQ(list.currentIndex().row() != 12, c.moves);
        EXPECT_EQ(told, c.moves ? 1 : 0);
    }
}

// A list that keeps its highlight keeps it however its row is clicked or toggled: what another view
// shows for it (the device in Properties) never stays behind a list with none.
TEST_F(ReportList, AListThatKeepsItsHighlightKeepsItThroughCtrlClickAndCtrlSpace)
{
    ui::SetUpReportList(list);
    list.keepsHighlight = true;
    const auto rowCentre = [&](int row) { return list.visualRect(model.index(row, 1)).center(); };
    const struct {
        const char* name;
        std::function<void()> act;
        int highlighted;
    } cases[] = {
        {"Ctrl+click on the highlighted row",
         [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(5)); }, 5},
        {"Ctrl+Space on the highlighted row", [&] { QTest::keyClick(&list, Qt::Key_Space, Qt::ControlModifier); }, 5},
        {"Ctrl+click on another row",
         [&] { QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, rowCentre(8)); }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(5));
        ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
        c.act();
        const QModelIndexList rows = list.selectionModel()->selectedRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.front().row(), c.highlighted);
    }
}
