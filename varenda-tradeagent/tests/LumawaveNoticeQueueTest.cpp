#include "push/LumawaveNoticeQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kxl {
namespace {

using Added = LumawaveNoticeQueue::Added;

std::string price(const std::string& subject, int bid) {
    return R"({"name":"price","args":[{"meta":{"notificationType":"PRICE"},"body":["SPOT_)" +
           subject + R"(",")" + std::to_string(bid) + R"("]}]})";
}

std::string order(int id) {
    return R"({"name":"order","args":[{"meta":{"notificationType":"ORDER_NEW"},"body":)"
           R"({"NdNotification":{"orderId":")" +
           std::to_string(id) + R"("}}}]})";
}

std::vector<std::string> takeAll(LumawaveNoticeQueue& queue) {
    std::vector<std::string> taken;
    while (std::optional<std::string> text = queue.takeForDelivery()) {
        taken.push_back(std::move(*text));
        queue.delivered();
    }
    return taken;
}

// A waiting price is replaced in its place by a newer one of its subject; everything else keeps
// its order and is never replaced; an event in flight is no longer replaced.
TEST(LumawaveNoticeQueue, NewerPricesReplaceWaitingOnesInTheirPlace) {
    LumawaveNoticeQueue queue({2, 100, 1 << 20});
    EXPECT_EQ(queue.add(price("A", 1)), Added::Queued);
    EXPECT_EQ(queue.add(order(1)), Added::Queued);
    EXPECT_EQ(queue.add(price("B", 1)), Added::Queued);
    EXPECT_EQ(queue.add(price("A", 2)), Added::Replaced);
    EXPECT_EQ(queue.add(order(1)), Added::Queued) << "equal orders are two events";
    EXPECT_EQ(queue.add(price("B", 2)), Added::Replaced);
    EXPECT_EQ(queue.add(price("A", 3)), Added::Replaced);

    // Two in flight at most: A and the first order go; B and the second order wait.
    EXPECT_EQ(queue.takeForDelivery(), price("A", 3));
    EXPECT_EQ(queue.takeForDelivery(), order(1));
    EXPECT_FALSE(queue.takeForDelivery());
    EXPECT_EQ(queue.counts().inFlight, 2u);
    EXPECT_EQ(queue.counts().waiting, 2u);
    // A price of A in flight is not replaced: a new one waits behind.
    EXPECT_EQ(queue.add(price("A", 4)), Added::Queued);
    EXPECT_EQ(queue.add(price("B", 3)), Added::Replaced);
    queue.delivered();
    EXPECT_EQ(queue.takeForDelivery(), price("B", 3));
    queue.delivered();
    queue.delivered();
    EXPECT_EQ(takeAll(queue), (std::vector<std::string>{order(1), price("A", 4)}));
    EXPECT_EQ(queue.counts().waiting, 0u);
    EXPECT_EQ(queue.counts().waitingBytes, 0u);
    EXPECT_EQ(queue.counts().inFlight, 0u);
}

// The limits: events past the count or byte limit are refused, replacements still fit, and
// room comes back as events are taken.
TEST(LumawaveNoticeQueue, WaitingEventsStopAtTheirLimits) {
    const size_t orderBytes = order(0).size();
    LumawaveNoticeQueue byCount({1, 3, 1 << 20});
    EXPECT_EQ(byCount.add(order(1)), Added::Queued);
    EXPECT_EQ(byCount.add(price("A", 1)), Added::Queued);
    EXPECT_EQ(byCount.add(order(2)), Added::Queued);
    EXPECT_EQ(byCount.add(order(3)), Added::Full);
    EXPECT_EQ(byCount.add(price("B", 1)), Added::Full);
    EXPECT_EQ(byCount.add(price("A", 2)), Added::Replaced);
    EXPECT_TRUE(byCount.takeForDelivery());
    EXPECT_EQ(byCount.add(order(4)), Added::Queued);
    EXPECT_EQ(byCount.counts().waiting, 3u);

    LumawaveNoticeQueue byBytes({1, 100, 2 * orderBytes + 1});
    EXPECT_EQ(byBytes.add(order(1)), Added::Queued);
    EXPECT_EQ(byBytes.add(order(2)), Added::Queued);
    EXPECT_EQ(byBytes.add(order(3)), Added::Full);
    EXPECT_EQ(byBytes.counts().waitingBytes, 2 * orderBytes);
    EXPECT_EQ(byBytes.add(std::string(3 * orderBytes, 'x')), Added::Full);

    byBytes.clearWaiting();
    EXPECT_EQ(byBytes.counts().waiting, 0u);
    EXPECT_EQ(byBytes.counts().waitingBytes, 0u);
    EXPECT_EQ(byBytes.add(order(5)), Added::Queued);
    EXPECT_EQ(takeAll(byBytes), std::vector<std::string>{order(5)});
}

// After clearWaiting, a price of a subject that was waiting starts a new place (the old place
// is gone with the rest).
TEST(LumawaveNoticeQueue, ClearingForgetsWaitingSubjects) {
    LumawaveNoticeQueue queue({4, 100, 1 << 20});
    EXPECT_EQ(queue.add(order(1)), Added::Queued);
    EXPECT_EQ(queue.add(price("A", 1)), Added::Queued);
    queue.clearWaiting();
    EXPECT_EQ(queue.add(price("A", 2)), Added::Queued);
    EXPECT_EQ(queue.add(order(2)), Added::Queued);
    EXPECT_EQ(queue.add(price("A", 3)), Added::Replaced);
    EXPECT_EQ(takeAll(queue), (std::vector<std::string>{price("A", 3), order(2)}));
}

}  // namespace
}  // namespace kxl
