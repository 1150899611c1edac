/*
 * Checks the logger by what ends up in its file: lines from competing threads stay whole and
 * arrive while the logger is still open, opening a path again empties it, and a path that cannot
 * be opened sends the text to standard output.
 */
#include "common/FileLogger.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "kxtest/TestSupport.h"

namespace {

TEST(FileLogger, ThreadsWriteWholeLinesAndEveryLineIsOnDiskAtOnce) {
    kxtest::TempDir dir;
    const std::string path = dir.file("commongw.log");
    kxl::FileLogger logger(path);
    EXPECT_EQ(logger.getFileName(), path);
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    const std::string filler(200, 'x');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i) {
                logger.log("[thr %d] line %d %s\r\n", t, i, filler.c_str());
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Read while the logger is still open: nothing may be left in a buffer.
    std::istringstream text(kxtest::ReadFile(path));
    // Holds the line number due next from each thread: threads may interleave, but the lines of
    // one thread must keep their order.
    std::vector<int> next(kThreads, 0);
    std::string line;
    int count = 0;
    while (std::getline(text, line)) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "[thr %d] line %d", &t, &i), 2) << line;
        // Must come before next[t], which would otherwise be indexed out of range by a damaged
        // line.
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++);
        // getline() removes only the "\n", so the logged "\r" is still at the end.
        EXPECT_EQ(line, "[thr " + std::to_string(t) + "] line " + std::to_string(i) + " " + filler +
                            "\r");
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(FileLogger, ReopeningEmptiesTheFileAndAMissingFolderFallsBackToStandardOutput) {
    kxtest::TempDir dir;
    const std::string path = dir.file("chart.log");
    { kxl::FileLogger(path).log("first run\n"); }
    { kxl::FileLogger second(path); }
    EXPECT_EQ(kxtest::ReadFile(path), "");

    testing::internal::CaptureStdout();
    {
        // The inner scope destroys the logger before the captured output is read.
        kxl::FileLogger nowhere(dir.file("no-such-folder/x.log"));
        nowhere.log("to %s\n", "stdout");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "to stdout\n");
}

}  // namespace
