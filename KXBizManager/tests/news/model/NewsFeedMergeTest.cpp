// The news list's feed rules: categories, file names, dates, and the merge of headline files
// refresh after refresh.

#include "KXBizManager/news/NewsFeedMerge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KXBizManager/news/NoticeFiling.h"
#include "platform/core/Clock.h"

namespace {

// The argument order differs from the element's field order: the reference code comes last here
// because few cases set it, but it stands before the headline in the element.
NewsHeadlineElement Element(const std::string& action, const std::string& ldate,
                            const std::string& ltime, const std::string& headline,
                            const std::string& filenm = "f.xml",
                            const std::string& refcd = "1FX0001") {
    return {action, ldate, ltime, refcd, headline, filenm};
}

std::vector<std::string> Titles(const std::vector<CNewsInfo>& items) {
    std::vector<std::string> titles;
    for (const CNewsInfo& item : items)
        titles.push_back(item.title);
    return titles;
}

// The start of the code decides, with exact case: "1GMM" goes by its "1G" although "MM" follows,
// while "1sq" and "X1G" match nothing. A code that is empty, too short ("1S") or unknown falls
// back to 金融経済.
TEST(NewsFeedRules, CategoryOfEachReferenceCode) {
    const struct {
        const char* refcd;
        const char* category;
    } cases[] = {
        {"1G", "市況ニュース"},   {"1GA0101", "市況ニュース"},
        {"1GMM", "市況ニュース"}, {"0MM123", "金融市場"},
        {"1MM", "金融市場"},      {"1EC0003", "経済"},
        {"1EN", "エネルギー"},    {"1FN9", "金融"},
        {"1FX0001", "外為"},      {"1PT", "原油"},
        {"1SB", "穀物"},          {"1SQ7", "株式"},
        {"", "金融経済"},         {"1", "金融経済"},
        {"2MM", "金融経済"},      {"1S", "金融経済"},
        {"1sq", "金融経済"},      {"X1G", "金融経済"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.category, NewsFeedCategory(c.refcd)) << c.refcd;
}

// A name is accepted when it is 1 to 128 characters long and made of plain letters, digits, dots,
// dashes and underscores, without a leading dot. Separators, spaces, line breaks and URL
// characters such as % ? # are refused, and so is the full-width letter of the last name.
TEST(NewsFeedRules, OnlyPlainFileNamesMayBeRequested) {
    for (const char* name : {"N0000000101.xml", "a", "x-y_z.1.xml", "A9"})
        EXPECT_TRUE(IsPlainNewsFileName(name)) << name;
    for (const char* name : {"", "../x", "a/b", "/etc/passwd", "..", ".hidden", "a\\b", "a b",
                             "a\nb", "a%2Fb", "a?b", "a#b", "ａ.xml"})
        EXPECT_FALSE(IsPlainNewsFileName(name)) << name;
    // Both sides of the length limit: 128 characters pass and 129 do not.
    EXPECT_TRUE(IsPlainNewsFileName(std::string(128, 'a')));
    EXPECT_FALSE(IsPlainNewsFileName(std::string(129, 'a')));
}

// This is a plain character replacement with no check of the date, which is why "--" comes out as
// "//".
TEST(NewsFeedRules, DateShowsSlashesForDashes) {
    EXPECT_EQ("2026/12/15", NewsFeedDate("2026-12-15"));
    EXPECT_EQ("20261215", NewsFeedDate("20261215"));
    EXPECT_EQ("//", NewsFeedDate("--"));
}

// A feed date places its item only when it reads as a calendar date no later than a year after
// today; anything else is undated.
TEST(NewsFeedRules, ADateIsUndatedWhenItDoesNotReadOrLiesMoreThanAYearAhead) {
    // A fixed day keeps the one-year bound independent of the day the test runs: 2027-12-18 is the
    // last date accepted and 2027-12-19 the first refused.
    const int64_t today = platform::DaysFromCivil(2026, 12, 18);
    // A year after 29 February has no such day. The bound then falls on 1 March 2029, so
    // 2029-03-01 is dated and 2029-03-02 is not.
    const int64_t leapDay = platform::DaysFromCivil(2028, 2, 29);
    const struct {
        const char* date;
        int64_t today;
        bool dated;
    } cases[] = {
        {"2026-12-18", today, true},   {"2026/12/18", today, true},    {"20261218", today, true},
        {"1999-01-01", today, true},   {"2027-12-18", today, true},    {"2027-12-19", today, false},
        {"6220-01-01", today, false},  {"62200101", today, false},     {"", today, false},
        {"2026-13-01", today, false},  {"2026-00-10", today, false},   {"2026-02-29", today, false},
        {"2026-04-31", today, false},  {"2026-12-1", today, false},    {"2026-12/18", today, false},
        {"2026-12-18 ", today, false}, {"abcd-ef-gh", today, false},   {"+026-12-18", today, false},
        {"2029-03-01", leapDay, true}, {"2029-03-02", leapDay, false},
    };
    // The angle brackets make an empty date or a trailing space visible in a failure message.
    for (const auto& c : cases)
        EXPECT_EQ(c.dated, IsDatedNewsFeedDate(c.date, c.today)) << "<" << c.date << ">";
}

// An item dated years ahead, or with a date that does not read, is not shown and never becomes
// the newest stamp; it used to be the newest item of the list for good and kept every later item
// out.
TEST(NewsHeadlineMerge, AnUndatedItemNeitherShowsNorKeepsLaterItemsOut) {
    NewsHeadlineMerge merge;
    merge.Add({Element("add", "6220-01-01", "09:00:00", "far ahead"),
               Element("add", "2026-12-15", "09:00:00", "a"),
               Element("add", "garbage", "09:00:00", "unreadable")});
    EXPECT_EQ((std::vector<std::string>{"a"}), Titles(merge.Merge()));
    // The stamp is the date with slashes followed directly by the time. Neither the far-ahead nor
    // the unreadable element has moved it.
    EXPECT_EQ("2026/12/1509:00:00", merge.NewestStamp());

    // The next refresh lists them again, with one new item.
    merge.Add({Element("add", "6220-01-01", "09:00:00", "far ahead"),
               Element("add", "2026-12-15", "09:00:00", "a"),
               Element("add", "garbage", "09:00:00", "unreadable"),
               Element("add", "2026-12-15", "10:00:00", "b")});
    // "a" carries the newest stamp and has been handed out already, so it is not added again; "b"
    // is an hour newer.
    EXPECT_EQ((std::vector<std::string>{"b"}), Titles(merge.Merge()));

    // The bound is a year after the day the merge is judged on.
    const int64_t today = platform::DaysFromCivil(2026, 12, 18);
    // Both elements are newer than the last stamp, so the date bound alone decides which one is
    // dropped.
    merge.Add({Element("add", "2027-12-19", "00:00:00", "a year and a day"),
               Element("add", "2027-12-18", "00:00:00", "a year")});
    EXPECT_EQ((std::vector<std::string>{"a year"}), Titles(merge.Merge(today)));
}

TEST(NewsHeadlineMerge, AddsOldestFirstOnlyAddElementsWithTheirTexts) {
    NewsHeadlineMerge merge;
    // The action has to be exactly "add", so "del" and "ADD" are both passed over. The elements
    // are listed out of order on purpose: the third one is the oldest and must come out first.
    merge.Add({Element("add", "2026-12-15", "09:00:00", "b", "B.xml", "1SQ1"),
               Element("del", "2026-12-15", "08:00:00", "withdrawn"),
               Element("add", "2026-12-14", "23:00:00", "a", "A.xml", "1G"),
               Element("ADD", "2026-12-15", "10:00:00", "not add")});
    const std::vector<CNewsInfo> items = merge.Merge();
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ("A.xml", items[0].key);
    // The shown time has a space between date and time; the stamp checked below has none.
    EXPECT_EQ("2026/12/14 23:00:00", items[0].dateTime);
    EXPECT_EQ("1G", items[0].category);
    EXPECT_EQ("a", items[0].title);
    EXPECT_EQ("", items[0].body);
    EXPECT_EQ("B.xml", items[1].key);
    // The "ADD" element of 10:00:00 was ignored, so it does not raise the stamp either.
    EXPECT_EQ("2026/12/1509:00:00", merge.NewestStamp());
    EXPECT_EQ(0u, merge.PendingCount());
}

// A stamp comparison alone is not enough, because several items can share the newest second. Items
// older than the newest stamp are dropped, newer ones are added, and those with an equal stamp are
// added unless they were seen before.
TEST(NewsHeadlineMerge, LaterFilesAddOnlyWhatIsNewer) {
    NewsHeadlineMerge merge;
    merge.Add({Element("add", "2026-12-15", "09:00:00", "x"),
               Element("add", "2026-12-15", "09:00:00", "y")});
    EXPECT_EQ((std::vector<std::string>{"x", "y"}), Titles(merge.Merge()));

    // The next refresh lists the day again, with one older latecomer and two new items.
    merge.Add({Element("add", "2026-12-15", "09:00:00", "x"),
               Element("add", "2026-12-15", "09:00:00", "y"),
               Element("add", "2026-12-15", "08:59:59", "late"),
               Element("add", "2026-12-15", "09:00:00", "z"),
               Element("add", "2026-12-15", "09:30:00", "w")});
    // "z" has the same stamp and file name as "x" and "y" and differs in its headline, so the
    // headline has to count when items are told apart. "late" is one second older than the newest
    // stamp and is dropped.
    EXPECT_EQ((std::vector<std::string>{"z", "w"}), Titles(merge.Merge()));

    // Nothing new: nothing added, however often the same file comes.
    for (int i = 0; i < 3; ++i) {
        // The newest stamp is now 09:30:00: "x" is older than that, and "w" equals it but is
        // already known.
        merge.Add({Element("add", "2026-12-15", "09:00:00", "x"),
                   Element("add", "2026-12-15", "09:30:00", "w")});
        EXPECT_TRUE(merge.Merge().empty());
    }
}

// Add only collects; the order is settled in Merge across both files. With a Merge after each Add,
// "yesterday" would be older than the newest stamp and would be lost.
TEST(NewsHeadlineMerge, TwoFilesOfOneRefreshMergeTogether) {
    NewsHeadlineMerge merge;
    merge.Add({Element("add", "2026-12-15", "09:00:00", "today")});
    merge.Add({Element("add", "2026-12-14", "09:00:00", "yesterday")});
    EXPECT_EQ(2u, merge.PendingCount());
    EXPECT_EQ((std::vector<std::string>{"yesterday", "today"}), Titles(merge.Merge()));
}

// Each refresh lists the whole day again with one item more, as a growing headline file does.
// Refresh 10 lists minutes 0 to 10, and just "n10" is newer than the stamp 09:09:00 left by the
// refresh before.
TEST(NewsHeadlineMerge, KeepsNothingOfWhatItWalked) {
    NewsHeadlineMerge merge;
    for (int refresh = 0; refresh < 50; ++refresh) {
        std::vector<NewsHeadlineElement> file;
        for (int i = 0; i <= refresh; ++i) {
            char time[24];
            std::snprintf(time, sizeof time, "09:%02d:00", i);
            file.push_back(Element("add", "2026-12-15", time, "n" + std::to_string(i)));
        }
        merge.Add(std::move(file));
        const std::vector<CNewsInfo> added = merge.Merge();
        // This has to be a fatal check, since the next line reads the first element.
        ASSERT_EQ(1u, added.size()) << refresh;
        EXPECT_EQ("n" + std::to_string(refresh), added[0].title);
        EXPECT_EQ(0u, merge.PendingCount());
    }
}

// Notices are filed only for sub-system "1". Both values are compared whole, not by their first
// character: type "10" is not taken for "1", nor sub-system "11" for "1".
TEST(NoticeFiling, EachTypeToItsList) {
    const struct {
        const char* subSystem;
        const char* type;
        NoticeList list;
    } cases[] = {
        {"1", "1", NoticeList::Company},  {"1", "2", NoticeList::Company},
        {"1", "3", NoticeList::Company},  {"1", "4", NoticeList::Company},
        {"1", "5", NoticeList::Company},  {"1", "9", NoticeList::Company},
        {"1", "6", NoticeList::Exchange}, {"1", "7", NoticeList::ExchangeSystem},
        {"1", "8", NoticeList::None},     {"1", "0", NoticeList::None},
        {"1", "10", NoticeList::None},    {"1", "", NoticeList::None},
        {"1", "-", NoticeList::None},     {"2", "1", NoticeList::None},
        {"", "6", NoticeList::None},      {"11", "7", NoticeList::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.list, NoticeListOf(c.subSystem, c.type)) << c.subSystem << "/" << c.type;
}

}  // namespace
