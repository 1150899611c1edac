/*
 * Runs queued tasks on a fixed set of pthread workers. submitTask appends to a queue from which
 * the workers take tasks in order, sleeping on a condition variable while it is empty. One mutex
 * guards the queue, the thread list and the state flags. shutdown drops the tasks still waiting,
 * wakes the workers and waits for those running a task to finish it.
 */
#include "varenda-tradeagent/SimpleWindowsThreadPool.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>

#include "common/LogLine.h"

namespace kxl {
namespace {

// Sanitizer builds need deeper stacks than the transfers themselves (GCC names AddressSanitizer
// with a macro, Clang with a feature test).
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kStackScale = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr std::size_t kStackScale = 4;
#else
constexpr std::size_t kStackScale = 1;
#endif
#else
constexpr std::size_t kStackScale = 1;
#endif

}  // namespace

SimpleWindowsThreadPool::~SimpleWindowsThreadPool() {
    shutdown();
}

void SimpleWindowsThreadPool::initialize(unsigned threadCount) {
    std::unique_lock lock(mutex_);
    // shutdown does not clear this flag, so a pool that has been shut down cannot be started
    // again.
    if (initialized_) {
        return;
    }
    initialized_ = true;
    running_ = true;
    threadCount_ = threadCount;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes,
                              std::max<std::size_t>(kThreadStackSize * kStackScale, 65536));
    for (unsigned i = 0; i < threadCount; ++i) {
        pthread_t thread{};
        // The mutex is held throughout, so new workers block in nextTask until the thread list is
        // complete.
        if (pthread_create(&thread, &attributes, &SimpleWindowsThreadPool::threadProc, this) == 0) {
            threads_.push_back(static_cast<uint64_t>(thread));
        } else {
            // The pool carries on with the workers it did get.
            std::fprintf(stderr, "thread pool: could not create worker %u of %u\n", i + 1,
                         threadCount);
        }
    }
    pthread_attr_destroy(&attributes);
    started_ = true;
    lock.unlock();
    wake_.notify_all();
}

bool SimpleWindowsThreadPool::submitTask(Task* task) {
    {
        std::lock_guard lock(mutex_);
        if (!running_ || task == nullptr) {
            return false;
        }
        // The queue holds bare pointers and nothing here deletes a task, so it must stay alive
        // until it has run or been removed.
        queue_.push_back(task);
    }
    wake_.notify_one();
    return true;
}

bool SimpleWindowsThreadPool::removeTask(const Task* task) {
    std::lock_guard lock(mutex_);
    // Finds waiting tasks only. False may mean that the task is running at this moment, so it is
    // no sign that the task can be destroyed.
    auto found = std::find(queue_.begin(), queue_.end(), task);
    if (found == queue_.end()) {
        return false;
    }
    queue_.erase(found);
    return true;
}

unsigned SimpleWindowsThreadPool::getTaskCount() {
    std::lock_guard lock(mutex_);
    return static_cast<unsigned>(queue_.size());
}

void SimpleWindowsThreadPool::shutdown() {
    std::vector<uint64_t> threads;
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        started_ = true;
        queue_.clear();
        // Taking the list under the lock means each thread is joined or detached once, even when
        // the destructor calls shutdown again. The joins come after the lock is dropped because
        // workers need it to see that running_ is false.
        threads.swap(threads_);
    }
    wake_.notify_all();
    const pthread_t self = pthread_self();
    for (uint64_t value : threads) {
        const auto thread = static_cast<pthread_t>(value);
        if (pthread_equal(thread, self)) {
            pthread_detach(thread);  // a task shut its own pool down: it cannot wait for itself
        } else {
            pthread_join(thread, nullptr);
        }
    }
}

void* SimpleWindowsThreadPool::threadProc(void* pool) {
    static_cast<SimpleWindowsThreadPool*>(pool)->taskLoop();
    return nullptr;
}

SimpleWindowsThreadPool::Task* SimpleWindowsThreadPool::nextTask() {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping and after each wake-up, so an early notify is not
    // lost and a spurious one does no harm.
    wake_.wait(lock, [this] { return !running_ || (started_ && !queue_.empty()); });
    if (!running_) {
        return nullptr;
    }
    Task* task = queue_.front();
    queue_.pop_front();
    return task;
}

void SimpleWindowsThreadPool::taskLoop() {
    const uint32_t threadId = currentThreadId();
    while (Task* task = nextTask()) {
        try {
            task->run();
        } catch (...) {
            // An exception leaving the thread function would end the process; caught here, it
            // costs only this task and the worker goes on.
            std::fprintf(stderr, "thread %d caught exception in thread pool task\n",
                         static_cast<int>(threadId));
        }
    }
}

}  // namespace kxl
