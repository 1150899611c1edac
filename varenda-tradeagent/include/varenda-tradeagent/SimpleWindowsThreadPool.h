#pragma once
// The worker pool: a fixed set of threads that take tasks from one first-in, first-out queue.
//
// Tasks are not owned. Up to getThreadCount() tasks run at once, each on its own thread, in the
// order they were submitted. After shutdown() the pool takes no more tasks: submitTask refuses at
// once and the task is never run.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "tradeagent-api/ThreadPool.h"

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class SimpleWindowsThreadPool : public ThreadPool {
public:
    // Stack reserved for each worker: transfers are blocking, not deep.
    static constexpr std::size_t kThreadStackSize = 512 * 1024;

    SimpleWindowsThreadPool() = default;
    // Shuts the pool down first when that has not happened yet.
    ~SimpleWindowsThreadPool() override;
    SimpleWindowsThreadPool(const SimpleWindowsThreadPool&) = delete;
    SimpleWindowsThreadPool& operator=(const SimpleWindowsThreadPool&) = delete;

    unsigned getThreadCount() const override { return threadCount_; }
    // Starts n threads; they begin taking tasks only when all of them exist. A second call, or
    // a call after shutdown, does nothing. With 0 threads submitted tasks stay queued.
    void initialize(unsigned threadCount) override;
    // Any thread. Queues the task; false (and nothing queued) once the pool is shut down.
    bool submitTask(Task* task) override;
    // Any thread. Takes the first queued occurrence out; false when it is not queued (a task that
    // a thread already took cannot be removed).
    bool removeTask(const Task* task) override;
    // Any thread but a worker. Drops every queued task (none is run, deleted or told), then waits
    // for the running tasks to return and the threads to end.
    void shutdown() override;
    unsigned getTaskCount() override;

private:
    static void* threadProc(void* pool);
    void taskLoop();
    Task* nextTask();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task*> queue_;
    std::vector<uint64_t> threads_;  // pthread_t values
    unsigned threadCount_ = 0;
    bool initialized_ = false;
    bool running_ = false;
    bool started_ = false;  // all threads created: they may take tasks
};

}  // namespace kxl

#pragma GCC visibility pop
