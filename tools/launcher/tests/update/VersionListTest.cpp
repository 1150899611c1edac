// The version list reader: fields split at runs of tabs, header and module lines by field count,
// and the limits that refuse a hostile list as a whole.

#include <gtest/gtest.h>

#include "update/VersionList.h"

namespace launcher::update {
namespace {

TEST(VersionListTest, HeaderAndSevenFieldLinesAreReadOthersIgnored) {
    const std::string text =
        "1.0\t\t2024\tA\r\n"
        "Quorvex Zentiq\t/\t1\t2\t3\t1000\t400\n"
        "six\t/\t1\t2\t3\t4\n"
        "eight\t/\t1\t2\t3\t4\t5\t6\n"
        "libx.so\t/Screen/\t1\t\t2\t3\t0\t0\n";
    auto list = ParseVersionList(text);
    ASSERT_TRUE(list) << list.error().message;
    EXPECT_EQ(list->header1, "1.0");
    EXPECT_EQ(list->header2, "2024");
    EXPECT_EQ(list->header3, "A");
    ASSERT_EQ(list->modules.size(), 2u);
    EXPECT_EQ(list->modules[0].name, "Quorvex Zentiq");
    EXPECT_EQ(list->modules[0].size, 1000);
    EXPECT_EQ(list->modules[0].archiveSize, 400);
    EXPECT_EQ(list->modules[1].path, "/Screen/");
    EXPECT_TRUE(list->modules[1].deleteMark);
}

TEST(VersionListTest, AHeaderOfTwoFieldsLeavesTheHeaderEmpty) {
    auto list = ParseVersionList("1.0\t2024\nX\t/\t1\t2\t3\t4\t5\n");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->header1.empty() && list->header2.empty() && list->header3.empty());
    EXPECT_EQ(list->modules.size(), 1u);
}

TEST(VersionListTest, AnEmptyFileIsAnEmptyList) {
    auto list = ParseVersionList("");
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->modules.empty());
}

// Sizes were once read as signed 32-bit values without a check, and lines and records without a
// limit.
TEST(VersionListTest, ListsPastTheLimitsAreRefused) {
    const std::string record = "X\t/\t1\t2\t3\t";
    struct Case {
        const char* what;
        std::string text;
    };
    std::string many;
    for (std::size_t i = 0; i <= kMaxVersionRecords; ++i)
        many += "f" + std::to_string(i) + "\t/\t1\t2\t3\t1\t1\n";
    const Case cases[] = {
        {"negative size", record + "-1\t5\n"},
        {"size 2^31", record + "2147483648\t5\n"},
        {"archive size 2^31", record + "5\t2147483648\n"},
        {"size with letters", record + "12ab\t5\n"},
        {"size with blank", record + " 12\t5\n"},
        {"long line", record + "1\t1\t" + std::string(kMaxVersionLineBytes, 'x') + "\n"},
        {"too many records", many},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ParseVersionList(c.text)) << c.what;
    EXPECT_TRUE(ParseVersionList(record + "2147483647\t0\n"));
}

}  // namespace
}  // namespace launcher::update
