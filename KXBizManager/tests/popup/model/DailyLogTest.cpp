// The daily order-message log: file names, lines, and appending without losing earlier days'
// or earlier runs' lines.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "KXBizManager/popup/OrderMsgDailyLog.h"
#include "kxtest/TempDir.h"

namespace {

TEST(DailyLog, PathOfTheDayOnlyForSafeLoginIds) {
    EXPECT_EQ("/app/User/tr01/Log/20240105Log.dat", OrderMsgLogPath("/app", "tr01", 2024, 1, 5));
    for (const char* id : {"", "..", "a/b", "x\ny"}) {
        EXPECT_EQ("", OrderMsgLogPath("/app", id, 2024, 1, 5)) << id;
    }
    EXPECT_EQ("", OrderMsgLogPath("/app", "tr01", -1, -1, -1));  // an invalid date
}

TEST(DailyLog, OneMessageIsOneLine) {
    EXPECT_EQ("2024/01/05 10:00 USD/JPY 買 新規\n",
              OrderMsgLogLine("2024/01/05 10:00", "USD/JPY 買 新規"));
    EXPECT_EQ("t a b  c\n", OrderMsgLogLine("t", "a\nb\r\nc"));
    EXPECT_EQ(" \n", OrderMsgLogLine("", ""));
}

TEST(DailyLog, AppendsToWhatIsThereAndNeverTruncates) {
    kxtest::TempDir dir;
    const std::string path = dir.file("20240105Log.dat");
    { std::ofstream(path) << "earlier run\n"; }
    EXPECT_TRUE(AppendOrderMsgLogLine(path, "one\n"));
    EXPECT_TRUE(AppendOrderMsgLogLine(path, "two\n"));
    EXPECT_EQ("earlier run\none\ntwo\n", kxtest::ReadFile(path));

    const std::string fresh = dir.file("20240106Log.dat");
    EXPECT_TRUE(AppendOrderMsgLogLine(fresh, "x\n"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(fresh.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);

    // A missing folder (no login yet) and an empty path are skipped without error.
    EXPECT_FALSE(AppendOrderMsgLogLine(dir.file("Log/none.dat"), "y\n"));
    EXPECT_FALSE(AppendOrderMsgLogLine("", "y\n"));
}

}  // namespace
