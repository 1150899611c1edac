// One timer as an object: a restart replaces the running timer, stop and destruction kill it, a
// move hands it over, and a timer whose window or owner went first does nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "kxtest/CpuTime.h"
#include "platform/core/WindowTimers.h"

using namespace std::chrono_literals;
using platform::Message;
using platform::MessageQueue;
using platform::ScopedTimer;
using platform::WindowTimers;

namespace {

class ScopedTimerTest : public ::testing::Test {
protected:
    ScopedTimerTest() {
        queue.setLogSink([](std::string_view) {});
        window = queue.createWindow([this](Message& m) {
            if (m.message == platform::kTimerMessage)
                fired.push_back(m.wParam);
            return platform::MessageResult{0};
        });
    }
    // The ids that fire in one pass.
    std::vector<platform::WParam> firePass() {
        fired.clear();
        queue.dispatchPending();
        return fired;
    }
    MessageQueue queue;
    platform::WindowHandle window = 0;
    std::vector<platform::WParam> fired;
};

using Ids = std::vector<platform::WParam>;

TEST_F(ScopedTimerTest, StartRestartAndStop) {
    WindowTimers timers(window, 100, 200, queue);
    ScopedTimer timer(timers);
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.id(), 0u);

    ASSERT_TRUE(timer.start(0ms));
    const auto first = timer.id();
    EXPECT_TRUE(timer.isFor(first));
    EXPECT_FALSE(timer.isFor(0));
    EXPECT_EQ(firePass(), Ids{first});
    EXPECT_EQ(firePass(), Ids{first}) << "a timer repeats until it is stopped";

    // A restart leaves one timer running, under a fresh id, so a message of the old one is
    // not taken for the new one.
    ASSERT_TRUE(timer.start(0ms));
    EXPECT_NE(timer.id(), first);
    EXPECT_FALSE(timer.isFor(first));
    EXPECT_EQ(timers.runningCount(), 1u);
    EXPECT_EQ(firePass(), Ids{timer.id()});

    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timers.runningCount(), 0u);
    EXPECT_EQ(firePass(), Ids{});
    timer.stop();  // stopping twice is harmless
}

TEST_F(ScopedTimerTest, DestroyedBeforeFiringItNeverFires) {
    WindowTimers timers(window, 100, 200, queue);
    {
        ScopedTimer timer(timers);
        ASSERT_TRUE(timer.start(0ms));
    }
    EXPECT_EQ(timers.runningCount(), 0u);
    EXPECT_FALSE(queue.nextTimerDeadline().has_value());
    EXPECT_EQ(firePass(), Ids{});
}

TEST_F(ScopedTimerTest, AMoveHandsTheTimerOver) {
    WindowTimers timers(window, 100, 200, queue);
    ScopedTimer source(timers);
    ASSERT_TRUE(source.start(0ms));
    const auto id = source.id();

    ScopedTimer moved(std::move(source));
    EXPECT_FALSE(source.isRunning());
    source.stop();  // the emptied source no longer reaches the timer
    EXPECT_EQ(moved.id(), id);
    EXPECT_EQ(firePass(), Ids{id});

    // Assigning over a running timer stops it first.
    ScopedTimer other(timers);
    ASSERT_TRUE(other.start(0ms));
    other = std::move(moved);
    EXPECT_EQ(other.id(), id);
    EXPECT_EQ(timers.runningCount(), 1u);
    EXPECT_EQ(firePass(), Ids{id});
}

// Each case tears down the window, the owner or both before the timer, which must then stay
// quiet: report not running, start nothing and stop without touching freed memory.
TEST_F(ScopedTimerTest, TheWindowOrOwnerGoneFirstLeavesAQuietTimer) {
    struct Case {
        const char* name;
        bool destroyWindow;
        bool destroyOwner;
    };
    const Case cases[] = {
        {"window destroyed", true, false},
        {"owner destroyed", false, true},
        {"both destroyed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageQueue local;
        local.setLogSink([](std::string_view) {});
        int fires = 0;
        const platform::WindowHandle handle = local.createWindow([&](Message& m) {
            fires += m.message == platform::kTimerMessage ? 1 : 0;
            return platform::MessageResult{0};
        });
        auto timers = std::make_unique<WindowTimers>(handle, 100, 200, local);
        ScopedTimer timer(*timers);
        ASSERT_TRUE(timer.start(0ms));
        if (c.destroyWindow)
            local.destroyWindow(handle);
        if (c.destroyOwner)
            timers.reset();
        EXPECT_FALSE(timer.isRunning());
        EXPECT_EQ(timer.id(), 0u);
        EXPECT_FALSE(timer.start(0ms));
        local.dispatchPending();
        EXPECT_EQ(fires, 0);
        timer.stop();
    }
}

TEST_F(ScopedTimerTest, AFullRangeStartsNothing) {
    WindowTimers timers(window, 100, 100, queue);
    ScopedTimer a(timers), b(timers);
    ASSERT_TRUE(a.start(1h));
    EXPECT_FALSE(b.start(1h));
    EXPECT_FALSE(b.isRunning());
    EXPECT_TRUE(a.start(1h)) << "a restart frees its own id first";
}

// Guards the callback form: a tick runs the callback of the timer that owns the id and nothing
// else, a callback may stop or destroy its own timer, a moved timer keeps its callback, and an id
// no callback timer runs (a fixed id, a stopped timer's) is left to the window's handler.
TEST_F(ScopedTimerTest, CallbackTimersRunTheirOwnCallbackThroughDispatch) {
    std::unique_ptr<WindowTimers> timers;
    Ids unclaimed;
    const platform::WindowHandle owner = queue.createWindow([&](Message& m) {
        if (m.message == platform::kTimerMessage && !timers->dispatch(m.wParam))
            unclaimed.push_back(m.wParam);
        return platform::MessageResult{0};
    });
    timers = std::make_unique<WindowTimers>(owner, 100, 200, queue);
    int repeating = 0, once = 0, selfDestroyed = 0;
    ScopedTimer source(*timers, [&] { ++repeating; });
    ScopedTimer oneShot;
    oneShot = ScopedTimer(*timers, [&] {
        ++once;
        oneShot.stop();
    });
    std::unique_ptr<ScopedTimer> doomed;
    doomed = std::make_unique<ScopedTimer>(*timers, [&] {
        ++selfDestroyed;
        doomed.reset();
    });
    ASSERT_TRUE(source.start(0ms));
    ScopedTimer moved(std::move(source));
    ASSERT_TRUE(oneShot.start(0ms));
    ASSERT_TRUE(doomed->start(0ms));
    ASSERT_TRUE(timers->start(5, 0ms));

    queue.dispatchPending();
    EXPECT_EQ(Ids{5}, unclaimed);
    EXPECT_EQ(1, repeating);
    EXPECT_EQ(1, once);
    EXPECT_EQ(1, selfDestroyed);
    EXPECT_EQ(nullptr, doomed);

    const auto stoppedId = moved.id();
    queue.dispatchPending();
    EXPECT_EQ(2, repeating) << "a callback timer repeats until it is stopped";
    EXPECT_EQ(1, once);
    EXPECT_EQ(1, selfDestroyed);
    moved.stop();
    EXPECT_FALSE(timers->dispatch(stoppedId)) << "a stopped timer's id runs nothing";
    EXPECT_EQ(2, repeating);
}

// One timer per request, many requests at once, each answered in turn: the oldest timers are
// stopped first. That costs no more than stopping the newest first (it once moved every later
// callback at each stop), every timer left still runs its own callback, no stopped one runs, and
// an id handed out again runs its new timer's callback.
TEST_F(ScopedTimerTest, ManyCallbackTimersStoppedOldestFirstKeepTheirOwnCallbacks) {
    constexpr int kTimers = 20000;
    const platform::WindowHandle owner =
        queue.createWindow([](Message&) { return platform::MessageResult{0}; });
    std::vector<int> runs(kTimers, 0);
    // Starts kTimers timers (room for one id more, so that the count can wrap), then stops all
    // but one, oldest or newest first, looking now and then at the one left and the one just
    // stopped; returns the processor time of the stops.
    const auto stopAll = [&](WindowTimers& timers, std::vector<ScopedTimer>& scoped,
                             bool oldestFirst) {
        std::fill(runs.begin(), runs.end(), 0);
        for (int i = 0; i < kTimers; ++i) {
            scoped.emplace_back(timers, [&runs, i] { ++runs[i]; });
            EXPECT_TRUE(scoped.back().start(1h));
        }
        std::vector<ScopedTimer::TimerId> ids;
        for (const ScopedTimer& timer : scoped)
            ids.push_back(timer.id());
        const int kept = oldestFirst ? kTimers - 1 : 0;
        return kxtest::ThreadCpuTimeOf([&] {
            for (int n = 0; n < kTimers - 1; ++n) {
                const int i = oldestFirst ? n : kTimers - 1 - n;
                scoped[i].stop();
                if (n % 97 == 0) {
                    EXPECT_TRUE(timers.dispatch(ids[kept]));
                    EXPECT_FALSE(timers.dispatch(ids[i]));
                }
            }
        });
    };

    std::vector<ScopedTimer> newest;
    WindowTimers newestTimers(owner, 100, 100 + kTimers, queue);
    const auto newestFirst = stopAll(newestTimers, newest, false);

    WindowTimers timers(owner, 100, 100 + kTimers, queue);
    std::vector<ScopedTimer> scoped;
    const auto oldestFirst = stopAll(timers, scoped, true);
    EXPECT_LT(oldestFirst, 4 * newestFirst + 20ms)
        << "stopping " << kTimers - 1 << " timers oldest first against newest first";
    for (int i = 0; i < kTimers - 1; ++i)
        ASSERT_EQ(0, runs[i]) << "stopped timer " << i << " ran";
    EXPECT_EQ((kTimers - 2) / 97 + 1, runs[kTimers - 1]);
    EXPECT_EQ(1u, timers.runningCount());

    int freshRuns = 0;
    int wrappedRuns = 0;
    ScopedTimer fresh(timers, [&] { ++freshRuns; });
    ASSERT_TRUE(fresh.start(1h));
    ScopedTimer wrapped(timers, [&] { ++wrappedRuns; });
    ASSERT_TRUE(wrapped.start(1h));
    ASSERT_EQ(100u, wrapped.id()) << "the count wraps to the first stopped timer's id";
    ASSERT_TRUE(timers.dispatch(wrapped.id()));
    EXPECT_EQ(1, wrappedRuns);
    EXPECT_EQ(0, runs[0]);
    EXPECT_EQ(0, freshRuns);
    scoped.clear();
    newest.clear();
}

}  // namespace
