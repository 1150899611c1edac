// The UI-thread check: silent on the UI thread; from a worker it aborts in the sanitizer build
// and logs elsewhere.
#include "platform/core/UiThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(UiThreadTest, PassesOnTheUiThread) {
    EXPECT_TRUE(KX_CHECK_UI_THREAD());
}

bool CheckFromWorker() {
    bool result = true;
    std::thread worker([&] { result = platform::CheckUiThread("Agent::asyncRequest"); });
    worker.join();
    return result;
}

#ifdef KX_UI_THREAD_CHECK_ABORTS
TEST(UiThreadDeathTest, AbortsOffTheUiThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CheckFromWorker(), "Agent::asyncRequest called off the UI thread");
}
#else
TEST(UiThreadTest, LogsOffTheUiThread) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(CheckFromWorker());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Agent::asyncRequest called off the UI thread\n");
}
#endif

}  // namespace
