/*
 * Checks how system error codes become error records, and what happens to a message posted to a
 * window. The posting test covers both outcomes: a window already destroyed, where the record has
 * to be freed, and a live one.
 */
#include "common/SystemUtil.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/core/MessageWindow.h"
#include "tradeagent-api/ErrorInfo.h"

namespace {

// Counts the records freed by the callback below, which captures nothing and so needs a global to
// report through.
int g_freed = 0;

TEST(SystemUtil, SystemErrorsCarryTheCodeAndTheSystemsText) {
    kxl::ErrorInfo error;
    kxl::SystemUtil::getSystemErrorInfo(ECONNREFUSED, &error);
    EXPECT_EQ(error.getDomain(), "System");
    EXPECT_EQ(error.getErrorCode(), ECONNREFUSED);
    EXPECT_EQ(error.getErrorMessage(), "Connection refused");
    // The overload without a code reads errno, so nothing may come between this line and the call.
    errno = ENOENT;
    kxl::SystemUtil::getWinInetErrorInfo(&error);
    EXPECT_EQ(error.getErrorCode(), ENOENT);
    EXPECT_EQ(error.getErrorMessage(), "No such file or directory");
    // A code without a system text gives an empty message, which must replace the one left by the
    // previous call.
    kxl::SystemUtil::getWinInetErrorInfo(12003, &error);
    EXPECT_EQ(error.getErrorCode(), 12003);
    EXPECT_EQ(error.getErrorMessage(), "");
}

TEST(SystemUtil, PostingToAGoneWindowReportsInvalidHandleAndFreesTheRecord) {
    platform::WindowHandle gone = 0;
    {
        platform::MessageWindow window([](platform::Message&) { return 0; });
        gone = window.handle();
    }
    kxl::ErrorInfo error;
    g_freed = 0;
    EXPECT_FALSE(kxl::SystemUtil::postWindowsMessage(
        gone, 1025, 1, reinterpret_cast<platform::LParam>(new int(5)), &error,
        [](platform::WParam, platform::LParam l) {
            delete reinterpret_cast<int*>(l);
            ++g_freed;
        }));
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(error.getDomain(), "System");
    EXPECT_EQ(error.getErrorCode(), 1400);
    EXPECT_EQ(error.getErrorMessage(), "Invalid window handle.");

    platform::MessageWindow live([](platform::Message&) { return 0; });
    // Filled in beforehand to show that a successful post leaves the caller's error record alone.
    kxl::ErrorInfo untouched(7, "x", 9, "kept");
    EXPECT_TRUE(kxl::SystemUtil::postWindowsMessage(live.handle(), 1025, 1, 0, &untouched));
    EXPECT_EQ(untouched.getErrorCode(), 9);
    // Delivers the posted message while its window still exists, so that it does not stay in the
    // queue for later tests.
    platform::MessageQueue::ui().dispatchPending();
}

}  // namespace
