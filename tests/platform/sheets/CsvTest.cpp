/*
 * Feeds literal CSV texts to ParseCsv and checks the header, data rows and line numbers it
 * returns. The result converts to bool and is tested before use: it holds a table on success and
 * an error text on failure. Accepted input, row start lines and quoting errors each have their own
 * test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/sheets/Csv.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Rows = std::vector<std::vector<std::string>>;

namespace {

struct CsvCase {
    const char* what;
    std::string text;
    std::vector<std::string> header;
    Rows rows;
};

TEST(CsvTest, ParsesWhatSpreadsheetsExport) {
    const std::vector<CsvCase> cases = {
        {"LF, final newline", "Index,Price\n1,10\n2,20\n", {"Index", "Price"}, {{"1", "10"}, {"2", "20"}}},
        {"CRLF, no final newline", "Index,Price\r\n1,10\r\n2,20", {"Index", "Price"}, {{"1", "10"}, {"2", "20"}}},
        {"BOM", "\xEF\xBB\xBFIndex,Price\n1,10\n", {"Index", "Price"}, {{"1", "10"}}},
        {"blank trailing lines", "A,B\n1,2\n\n\r\n\n", {"A", "B"}, {{"1", "2"}}},
        {"empty fields", "A,B,C\n,,\n1,,3\n", {"A", "B", "C"}, {{"", "", ""}, {"1", "", "3"}}},
        {"trailing comma", "A,B\n1,", {"A", "B"}, {{"1", ""}}},
        {"quoted comma, quote and line break", "Name,Note\n\"Castle, old\",\"say \"\"hi\"\"\"\n\"two\r\nlines\",x\n",
         {"Name", "Note"}, {{"Castle, old", "say \"hi\""}, {"two\r\nlines", "x"}}},
        {"quoted empty field last", "A,B\n1,\"\"", {"A", "B"}, {{"1", ""}}},
        {"stray quote inside unquoted field", "A\n5\"x\n", {"A"}, {{"5\"x"}}},
        {"Chinese text", "名字,值\n城堡,1\n", {"名字", "值"}, {{"城堡", "1"}}},
        {"header only", "Index,Price\r\n", {"Index", "Price"}, {}},
        {"nothing", "", {}, {}},
    };
    for (const auto& c : cases) {
        auto t = ParseCsv(c.text);
        // The assert ends the whole loop, since a failed result has no table to look into; a mere
        // mismatch below lets later cases run.
        ASSERT_TRUE(t) << c.what << ": " << t.error();
        EXPECT_EQ(t->header, c.header) << c.what;
        EXPECT_EQ(t->rows, c.rows) << c.what;
    }
}

// Where each data row starts, so that a warning about a row can name its line.
TEST(CsvTest, RowsKnowTheLineTheyStartOn) {
    auto t = ParseCsv("A,B\r\n1,2\r\n\r\n\"two\nlines\",3\n,\n4,5");
    ASSERT_TRUE(t) << t.error();
    ASSERT_EQ(t->rows.size(), 5u);
    EXPECT_THAT(t->rowLines, ElementsAre(2u, 3u, 4u, 6u, 7u));

    auto trailing = ParseCsv("A\n1\n\n\n");
    ASSERT_TRUE(trailing);
    EXPECT_THAT(trailing->rowLines, ElementsAre(2u));
}

TEST(CsvTest, MalformedQuotingNamesTheLine) {
    auto open = ParseCsv("A,B\n1,2\n3,\"never\nclosed\n");
    ASSERT_FALSE(open);
    EXPECT_THAT(open.error(), HasSubstr("line 3"));

    auto after = ParseCsv("A,B\n\"x\"y,2\n");
    ASSERT_FALSE(after);
    EXPECT_THAT(after.error(), HasSubstr("line 2"));
}

}  // namespace
