#include <gtest/gtest.h>

#include <chrono>

#include "StreamingOrderLock.h"
#include "kxtest/TestApp.h"

namespace {

using namespace std::chrono_literals;

TEST(StreamingOrderLockTest, OutstandingOrderHasNoTimeLimit) {
    kxtest::TestApp();
    int expired = 0;
    StreamingOrderLock lock([&] { ++expired; });
    lock.SetTimeLimit(1ms);
    lock.LockForOrder();
    EXPECT_TRUE(lock.IsOrderInFlight());
    EXPECT_TRUE(lock.IsLocked());
    // A slow order reply must never let a second order out.
    EXPECT_FALSE(lock.IsTimeLimitRunning());
    lock.Unlock();  // the order failed
    EXPECT_FALSE(lock.IsLocked());
    EXPECT_EQ(expired, 0);
}

TEST(StreamingOrderLockTest, AcceptedOrderUnlocksAfterTheTimeLimit) {
    kxtest::TestApp();
    int expired = 0;
    StreamingOrderLock lock([&] { ++expired; });
    lock.SetTimeLimit(20ms);
    lock.LockForOrder();
    lock.AwaitNotice();
    EXPECT_TRUE(lock.IsTimeLimitRunning());
    ASSERT_TRUE(kxtest::PumpUntil([&] { return expired > 0; }, 10000));
    EXPECT_EQ(expired, 1);
    EXPECT_FALSE(lock.IsOrderInFlight());
}

TEST(StreamingOrderLockTest, NoticeBeforeTheLimitStopsIt) {
    kxtest::TestApp();
    int expired = 0;
    StreamingOrderLock lock([&] { ++expired; });
    lock.SetTimeLimit(20ms);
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
