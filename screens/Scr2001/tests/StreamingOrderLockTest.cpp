#include <gtest/gtest.h>

#include <chrono>

#include "StreamingOrderLock.h"
#include "kxtest/TestApp.h"
#include "platform/core/QtMessagePump.h"

namespace {

using namespace std::chrono_literals;

TEST(StreamingOrderLockTest, OutstandingOrderWaitsLongerThanTheRequestTimeOut) {
    kxtest::TestApp();
    // The agent answers every request within its 60 s time-out; only after that may the lock
    // end on its own, so a slow order reply never lets a second order out.
    static_assert(StreamingOrderLock::kOrderReplyLimit > std::chrono::seconds(60));
    static_assert(StreamingOrderLock::kNoticeLimit < StreamingOrderLock::kOrderReplyLimit);
    int expired = 0;
    StreamingOrderLock lock([&] { ++expired; });
    lock.LockForOrder();
    EXPECT_TRUE(lock.IsOrderInFlight());
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_TRUE(lock.IsTimeLimitRunning());
    lock.Unlock();  // the order failed
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_FALSE(lock.IsTimeLimitRunning());
    EXPECT_EQ(expired, 0);
}

TEST(StreamingOrderLockTest, EachPhaseEndsAfterItsTimeLimit) {
    kxtest::TestApp();
    platform::QtMessagePump pump;  // the time limit is a message-window timer
    int expired = 0;
    StreamingOrderLock lock([&] { ++expired; });
    // An order whose outcome never reaches the form.
    lock.SetTimeLimits(20ms, 20s);
    lock.LockForOrder();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return expired == 1; }, 10000));
    EXPECT_FALSE(lock.IsOrderInFlight());
    // An accepted order whose notice never comes.
    lock.SetTimeLimits(20s, 20ms);
    lock.LockForOrder();
    lock.AwaitNotice();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return expired == 2; }, 10000));
    EXPECT_FALSE(lock.IsOrderInFlight());
    // An open-contract request that is never answered.
    lock.LockForContracts();
    ASSERT_TRUE(kxtest::PumpUntil([&] { return expired == 3; }, 10000));
    EXPECT_FALSE(lock.IsOrderInFlight());
}

TEST(StreamingOrderLockTest, NoticeBeforeTheLimitStopsIt) {
    kxtest::TestApp();
    int expired = 0;
    StreamingOrderLock lock([&] { ++expired; });
    lock.SetTimeLimits(20ms, 20ms);
    lock.LockForOrder();
    lock.AwaitNotice();
    lock.Unlock();  // the rejection notice came
    EXPECT_FALSE(lock.IsTimeLimitRunning());
    // The execution path: locked again while the contracts are asked for, with a limit.
    lock.LockForContracts();
    EXPECT_TRUE(lock.IsOrderInFlight());
    EXPECT_TRUE(lock.IsTimeLimitRunning());
    lock.Unlock();  // answered
    EXPECT_FALSE(lock.IsTimeLimitRunning());
    EXPECT_EQ(expired, 0);
    // Awaiting a notice without an order in flight starts nothing.
    lock.AwaitNotice();
    EXPECT_FALSE(lock.IsTimeLimitRunning());
}

TEST(StreamingOrderLockTest, PricePendingKeepsTheButtons) {
    kxtest::TestApp();
    StreamingOrderLock lock(nullptr);
    lock.SetPricePending(true);
    EXPECT_TRUE(lock.IsLocked());
    EXPECT_FALSE(lock.IsOrderInFlight());
    lock.SetPricePending(false);
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_TRUE(lock.IsBuyAllowed());
    EXPECT_TRUE(lock.IsSellAllowed());
    lock.SetAllowed(false, true);
    EXPECT_FALSE(lock.IsBuyAllowed());
    EXPECT_TRUE(lock.IsSellAllowed());
}

}  // namespace
