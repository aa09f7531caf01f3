/*
 * Checks how ParseColumnSpec cuts a string at "|" into title, width and format and builds a
 * ColumnDef from each whole triple. The first test runs a table of specs with missing numbers,
 * empty fields and trailing bars. The second takes a GBK player list spec and then one with more
 * fields than the parser accepts.
 */
#include "framework/ui/ColumnSpec.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(ColumnSpecTest, ColumnsAreWholeTriplesOfFields)
{
    struct Case {
        const char* spec;
        std::vector<ColumnDef> want;
    };
    const Case cases[] = {
        {"a|10|0|b|20|1|", {{"a", 10, 0}, {"b", 20, 1}}},
        {"a|10|0|b|20|1", {{"a", 10, 0}, {"b", 20, 1}}},
        {"a|10|0|b|20|1|c|30", {{"a", 10, 0}, {"b", 20, 1}}},                // an incomplete triple
        {"a|10|0|b|20|1|c|30|", {{"a", 10, 0}, {"b", 20, 1}, {"c", 30, 0}}}, // "|" starts an empty field
        {"a|x|2|", {{"a", 0, 2}}},                                            // no number reads as 0
        {"a| 12px|-1|", {{"a", 12, -1}}},                                     // leading integers
        {"", {}},
        {"|||", {{"", 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        const std::vector<ColumnDef> got = ParseColumnSpec(c.spec);
        // ASSERT stops the test on a wrong count, because the loop below indexes c.want with got's
        // size.
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].title, c.want[i].title);
            EXPECT_EQ(got[i].width, c.want[i].width);
            EXPECT_EQ(got[i].format, c.want[i].format);
        }
    }
}

TEST(ColumnSpecTest, PlayerListSpecAndTheFieldLimit)
{
    const std::string spec = Utf8ToGbk("用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|");
    const std::vector<ColumnDef> columns = ParseColumnSpec(spec);
    ASSERT_EQ(columns.size(), 5U);
    EXPECT_EQ(columns[4].title, Utf8ToGbk("旁观对象"));
    EXPECT_EQ(columns[0].width, 140);

    std::string many;
    for (int i = 0; i < 400; ++i)
        many += "t|1|0|";
    // The 400 triples hold 1200 fields. Cut at 1024 they give 341 columns, which use 1023 fields,
    // and the one left over makes no column.
    EXPECT_EQ(ParseColumnSpec(many).size(), 1024U / 3); // 1024 fields at most
}

} // namespace
