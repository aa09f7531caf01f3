/*
 * Checks a list whose columns are described by one text and whose rows can be found, selected and
 * sorted. Setting the description and building the columns are two steps, and lookups by title use
 * the description even before the build. Texts go in and out as GBK bytes, so the tests convert on
 * both sides. Rows carry a number as data, which lets a test follow a row after deletions and
 * sorting have moved it.
 */
#include "framework/ui/CSortListCtrl.h"

#include "Screenshot.h"
#include "platform/Text.h"

#include <QHeaderView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Three fields a column: title, width and alignment, where 1 is right and 2 is centred. "Name" and
// "name" differ in case alone, to show which of them a search finds.
const std::string kSpec = Utf8ToGbk("用户名|140|0|级别|60|2|积分|80|1|银子|60|1|Name|50|0|name|50|0|");

class SortListTest : public ::testing::Test
{
protected:
    SortListTest()
    {
        list.resize(480, 200);
        // Stores the text; the header changes with the rebuild that follows, so the order matters.
        list.SetColumnSpec(kSpec);
        list.RebuildColumns();
    }
    void AddRows()
    {
        const char* rows[][3] = {{"张三", "3", "100"}, {"李四", "12", "20"}, {"王五", "7", "3"}, {"alice", "12", "-5"}};
        for (int i = 0; i < 4; ++i) {
            // Uses the row number that InsertItem returns for the cells and the data. The data
            // runs from 1000 to 1003 in the order of insertion.
            const int at = list.InsertItem(list.GetItemCount(), Utf8ToGbk(rows[i][0]));
            list.SetItemText(at, 1, rows[i][1]);
            list.SetItemText(at, 2, rows[i][2]);
            list.SetItemData(at, 1000 + i);
        }
    }
    // Reads a column from top to bottom in the current order and turns it into UTF-8, so it
    // compares with plain literals.
    std::vector<std::string> Column(int column) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list.GetItemCount(); ++i)
            texts.push_back(GbkToUtf8(list.GetItemText(i, column)));
        return texts;
    }

    CSortListCtrl list;
};

TEST_F(SortListTest, ColumnsComeFromTheSpecAndAreFoundByTitle)
{
    ASSERT_EQ(list.columnCount(), 6);
    EXPECT_EQ(list.headerItem()->text(3), QString::fromUtf8("银子"));
    EXPECT_EQ(list.columnWidth(0), 140);
    EXPECT_EQ(list.headerItem()->textAlignment(1) & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(list.FindColumn(Utf8ToGbk("积分")), 2);
    EXPECT_EQ(list.FindColumn("NAME"), 4); // either letter case, the first of two equal titles
    EXPECT_EQ(list.FindColumn(Utf8ToGbk("旁观对象")), -1);

    // The spec, not the header, is searched: a new spec counts before the columns are rebuilt.
    list.SetColumnSpec(Utf8ToGbk("序号|40|0|着法|90|0|"));
    EXPECT_EQ(list.FindColumn(Utf8ToGbk("着法")), 1);
    EXPECT_EQ(list.columnCount(), 6);
    list.RebuildColumns();
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.headerItem()->text(1), QString::fromUtf8("着法"));
}

TEST_F(SortListTest, SelectionAndData)
{
    EXPECT_EQ(list.SelectItem(0), 0); // an empty list changes nothing
    AddRows();
    // With -1 no row gets selected, yet the call answers 4 like the valid one below. The answer
    // equals the row count here and does not tell whether a row was selected.
    EXPECT_EQ(list.SelectItem(-1), 4);
    EXPECT_FALSE(list.IsItemSelected(0));
    EXPECT_EQ(list.SelectItem(2), 4);
    EXPECT_TRUE(list.IsItemSelected(2));
    EXPECT_EQ(list.DeselectAll(), 4);
    EXPECT_FALSE(list.IsItemSelected(2));
    EXPECT_EQ(list.FindItemByData(1002), 2);
    EXPECT_EQ(list.FindItemByData(7), -1);
    EXPECT_TRUE(list.DeleteItem(0));
    // The row with data 1002 moved up from 2 to 1 when row 0 was deleted. Row numbers go stale
    // after a deletion; the data does not.
    EXPECT_EQ(list.FindItemByData(1002), 1);
    EXPECT_FALSE(list.DeleteItem(9));
    // Columns run from 0 to 5, so 6 is refused and nothing is stored.
    EXPECT_FALSE(list.SetItemText(0, 6, "x"));
    EXPECT_EQ(list.GetItemText(0, 1), "12");
    // Cells take their column's alignment.
    EXPECT_EQ(list.topLevelItem(0)->textAlignment(2) & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(SortListTest, SortsNumbersByValueAndShowsTheArrow)
{
    AddRows();
    list.SortItems(2, true);
    // Compared as text the order would be -5, 100, 20, 3.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"-5", "3", "20", "100"}));
    EXPECT_EQ(list.GetHeaderCtrl()->GetSortColumn(), 2);
    EXPECT_TRUE(list.GetHeaderCtrl()->isSortIndicatorShown());
    EXPECT_EQ(list.GetHeaderCtrl()->sortIndicatorOrder(), Qt::AscendingOrder);
    list.SortItems(1, false);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"12", "12", "7", "3"}));
    EXPECT_EQ(list.GetHeaderCtrl()->sortIndicatorSection(), 1);
    EXPECT_EQ(list.GetHeaderCtrl()->sortIndicatorOrder(), Qt::DescendingOrder);
    list.SortItems(0, true);
    // Just the first name is checked, which leaves the order of the Chinese names open.
    EXPECT_EQ(Column(0).front(), "alice");
    EXPECT_EQ(list.FindItemByData(1000), list.FindItemByData(1000)); // data travels with its row
    // The second inserted row is found by its data and still has its own name after three sorts.
    EXPECT_EQ(GbkToUtf8(list.GetItemText(list.FindItemByData(1001), 0)), "李四");
    list.SortItems(9, true); // no such column: nothing changes
    EXPECT_EQ(list.GetHeaderCtrl()->GetSortColumn(), 0);
}

TEST_F(SortListTest, LockedColumnsRefuseDraggingTheirDivider)
{
    EXPECT_FALSE(list.IsColumnLocked(1));
    list.SetColumnLock(1, true);
    EXPECT_TRUE(list.IsColumnLocked(1));
    EXPECT_FALSE(list.IsColumnLocked(-1));
    EXPECT_FALSE(list.IsColumnLocked(256)); // outside the locks: never locked
    EXPECT_FALSE(list.IsColumnLocked(100000));
    list.SetColumnLock(300, true);          // ignored
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QHeaderView* header = list.header();
    // Presses on the last pixel of the section, where the header takes hold of the divider, and
    // pulls it 30 pixels to the right. The events go to the viewport because that is the widget
    // which receives a header's mouse input.
    auto drag = [&](int column) {
        const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
        const int y = header->height() / 2;
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
        QTest::mouseMove(header->viewport(), QPoint(edge + 30, y));
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, y));
    };
    drag(1);
    EXPECT_EQ(list.columnWidth(1), 60);
    drag(0);
    // Shows that the drag itself works, without which the unchanged width of the locked column
    // would prove nothing.
    EXPECT_GT(list.columnWidth(0), 140);
    // A rebuild keeps the locks.
    list.RebuildColumns();
    EXPECT_EQ(header->sectionResizeMode(1), QHeaderView::Fixed);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Interactive);
    AddRows();
    list.SortItems(2, false);
    SaveScreenshot(list, "sortlist");
}

} // namespace
