/*
 * Exercises the thread pool with real threads: order, parallelism, removal, shutdown, exceptions
 * and a pool without workers. Tests hand the pool plain pointers to tasks they own themselves, so
 * a task has to outlive its run. A gate or a short sleep holds workers busy, and atomics or a
 * mutex carry results back to the test thread. Polling with a time limit replaces fixed waits, so
 * a lost task fails a test instead of hanging it there.
 */
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A task that runs a function; a gate keeps a worker busy until it is opened.
class FunctionTask : public kxl::ThreadPool::Task {
public:
    explicit FunctionTask(std::function<void()> body) : body_(std::move(body)) {}
    void run() override { body_(); }

private:
    std::function<void()> body_;
};

class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        // The predicate lets a task that arrives after open() pass at once, and it also covers
        // spurious wake-ups.
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Polls about once a millisecond and returns false once the limit has passed. The condition is
// tested before the clock, so one that already holds succeeds even with a limit of zero.
template <typename Predicate>
bool WaitUntil(Predicate done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(SimpleWindowsThreadPool, OneWorkerRunsTasksInSubmissionOrder) {
    kxl::SimpleWindowsThreadPool pool;
    pool.initialize(1);
    EXPECT_EQ(pool.getThreadCount(), 1u);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 0; i < 50; ++i) {
        // The number is captured by value because the loop has moved on by the time the task runs;
        // the mutex and the vector are shared by reference.
        tasks.push_back(std::make_unique<FunctionTask>([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
        }));
        ASSERT_TRUE(pool.submitTask(tasks.back().get()));
    }
    ASSERT_TRUE(WaitUntil([&] {
        // The worker may still be appending, so even reading the size needs the lock.
        std::lock_guard lock(mutex);
        return order.size() == 50;
    }));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(order[i], i);
    }
    pool.shutdown();
}

TEST(SimpleWindowsThreadPool, FortyWorkersRunFortyBlockingTasksAtOnce) {
    kxl::SimpleWindowsThreadPool pool;
    pool.initialize(40);
    Gate gate;
    std::atomic<int> running{0};
    std::vector<std::unique_ptr<FunctionTask>> tasks;
    for (int i = 0; i < 40; ++i) {
        tasks.push_back(std::make_unique<FunctionTask>([&] {
            ++running;
            gate.wait();
        }));
        pool.submitTask(tasks.back().get());
    }
    // Each task blocks in the gate after counting itself, so 40 is reached only if all of them run
    // at once. With 39 workers the count would stop at 39 and the wait would give up after 5 s.
    EXPECT_TRUE(WaitUntil([&] { return running == 40; })) << running;
    // Open the gate before shutdown(), which waits for running tasks and would otherwise never
    // return.
    gate.open();
    pool.shutdown();
}

TEST(SimpleWindowsThreadPool, QueuedTasksCanBeRemovedTakenOnesCannot) {
    kxl::SimpleWindowsThreadPool pool;
    pool.initialize(1);
    Gate gate;
    std::atomic<bool> busy{false};
    std::atomic<bool> removedRan{false};
    FunctionTask blocker([&] {
        busy = true;
        gate.wait();
    });
    FunctionTask queued([&] { removedRan = true; });
    pool.submitTask(&blocker);
    // Until the worker has taken the blocker, it would still count as queued: the count below
    // could be 2 and removing it could succeed.
    ASSERT_TRUE(WaitUntil([&] { return busy.load(); }));
    pool.submitTask(&queued);
    EXPECT_EQ(pool.getTaskCount(), 1u);
    EXPECT_FALSE(pool.removeTask(&blocker));
    EXPECT_TRUE(pool.removeTask(&queued));
    EXPECT_FALSE(pool.removeTask(&queued));
    gate.open();
    pool.shutdown();
    EXPECT_FALSE(removedRan);
}

// Guards against a submit after shutdown waiting forever for a worker that will never come.
TEST(SimpleWindowsThreadPool, ShutdownWaitsForRunningTasksDropsQueuedOnesAndRefusesNewOnes) {
    kxl::SimpleWindowsThreadPool pool;
    pool.initialize(2);
    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::atomic<int> dropped{0};
    FunctionTask slow([&] {
        ++started;
        std::this_thread::sleep_for(150ms);
        ++finished;
    });
    FunctionTask slow2([&] {
        ++started;
        std::this_thread::sleep_for(150ms);
        ++finished;
    });
    FunctionTask never([&] { ++dropped; });
    pool.submitTask(&slow);
    pool.submitTask(&slow2);
    // Both workers must be occupied before the third task is submitted, or a free one could run it
    // instead of leaving it to be dropped.
    ASSERT_TRUE(WaitUntil([&] { return started == 2; }));
    pool.submitTask(&never);
    pool.shutdown();
    EXPECT_EQ(finished, 2) << "shutdown returned before the running tasks";
    EXPECT_EQ(pool.getTaskCount(), 0u);
    // A refused task must not be left in the queue either, hence the second count.
    EXPECT_FALSE(pool.submitTask(&never));
    EXPECT_EQ(pool.getTaskCount(), 0u);
    EXPECT_EQ(dropped, 0);
}

TEST(SimpleWindowsThreadPool, AThrowingTaskDoesNotEndItsWorker) {
    kxl::SimpleWindowsThreadPool pool;
    pool.initialize(1);
    std::atomic<bool> ranAfter{false};
    FunctionTask thrower([] { throw std::runtime_error("boom"); });
    FunctionTask after([&] { ranAfter = true; });
    // Capture starts before the submit, since the worker may write its line at once.
    testing::internal::CaptureStderr();
    pool.submitTask(&thrower);
    pool.submitTask(&after);
    // The pool has a single worker, so the second task runs only if the exception was caught in
    // the worker's loop.
    EXPECT_TRUE(WaitUntil([&] { return ranAfter.load(); }));
    pool.shutdown();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("caught exception in thread pool task"),
              std::string::npos);
}

TEST(SimpleWindowsThreadPool, WithoutWorkersTasksStayQueuedAndIdleShutdownIsQuick) {
    kxl::SimpleWindowsThreadPool empty;
    empty.initialize(0);
    FunctionTask task([] {});
    // A pool of zero workers still accepts tasks; they just stay queued, and shutdown() must not
    // wait for them.
    EXPECT_TRUE(empty.submitTask(&task));
    EXPECT_EQ(empty.getTaskCount(), 1u);
    empty.shutdown();

    kxl::SimpleWindowsThreadPool idle;
    idle.initialize(40);
    const auto start = std::chrono::steady_clock::now();
    idle.shutdown();
    // Forty workers with nothing to do must all wake up and end promptly.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
