#pragma once

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

// A pool of worker threads that runs queued tasks.
class ThreadPool {
public:
    // One unit of work; `run` is called on a pool thread.
    class Task {
    public:
        virtual ~Task() = default;
        virtual void run() = 0;
    };

    virtual ~ThreadPool() = default;

    virtual unsigned getThreadCount() const = 0;
    virtual void initialize(unsigned threadCount) = 0;
    // Queues the task. False when the pool has been shut down: the task is not queued and will
    // never run, so the caller must not wait for it.
    virtual bool submitTask(Task* task) = 0;
    // True when a queued (not yet running) task was taken out of the queue.
    virtual bool removeTask(const Task* task) = 0;
    virtual void shutdown() = 0;
    virtual unsigned getTaskCount() = 0;
};

}  // namespace kxl

#pragma GCC visibility pop
