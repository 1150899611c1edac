/*
 * Checks which objects the process-wide container holds references to, and how the mutex treats
 * its owner. The container tests read an object's reference count while the container holds it and
 * again after it lets go, so a missing or surplus release shows up as a wrong number. The mutex
 * test probes from a second thread after each unlock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "kxtest/TestVodavoZever.h"
#include "tradeagent-api/SimpleMutex.h"
#include "tradeagent-api/ThreadPool.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "tradeagent-api/VodavoZeverErrorManagerImpl.h"

namespace kxl {
namespace {

// Runs each task on the caller's thread before submitTask() returns, so nothing is ever queued or
// left to remove. The thread count is only a stored number that shutdown() sets to 0, which makes
// a shutdown visible to a test.
class CountingPool : public ThreadPool {
public:
    unsigned getThreadCount() const override { return threads; }
    void initialize(unsigned count) override { threads = count; }
    bool submitTask(Task* task) override {
        task->run();
        return true;
    }
    bool removeTask(const Task*) override { return false; }
    void shutdown() override { threads = 0; }
    unsigned getTaskCount() override { return 0; }
    unsigned threads = 0;
};

// The container is process-wide: each test leaves it empty, and the clean-up test, which ends
// it for the process, skips when it is gone already.
TEST(VodavoZeverContainerTest, SettersCountReferences) {
    VodavoZeverContainer* container = VodavoZeverContainer::instance();
    if (container == nullptr) {
        GTEST_SKIP() << "container already cleaned up in this process";
    }
    RefCountedPtr<kxtest::TestVodavoZever> agent(new kxtest::TestVodavoZever());
    RefCountedPtr<VodavoZeverErrorManagerImpl> manager(new VodavoZeverErrorManagerImpl());

    container->setVodavoZever(agent.get());
    container->setVodavoZever(agent.get());  // one reference taken, one released
    // One reference is the local pointer's and one the container's. A count of 3 would mean that
    // the second call took a reference without releasing the first.
    EXPECT_EQ(agent->getRefCount(), 2);
    EXPECT_EQ(container->getVodavoZever(), agent.get());
    container->setErrorManager(manager.get());
    EXPECT_EQ(container->getErrorManager(), manager.get());
    EXPECT_EQ(manager->getRefCount(), 2);

    container->setVodavoZever(nullptr);
    container->setErrorManager(nullptr);
    EXPECT_EQ(container->getVodavoZever(), nullptr);
    EXPECT_EQ(agent->getRefCount(), 1);
    EXPECT_EQ(manager->getRefCount(), 1);
    EXPECT_EQ(container->getXmlNewsService(), nullptr);
    EXPECT_EQ(container->getChartService(), nullptr);
}

TEST(VodavoZeverContainerTest, CleanupReleasesObjectsButLeavesThePool) {
    if (VodavoZeverContainer::instance() == nullptr) {
        GTEST_SKIP() << "container already cleaned up in this process";
    }
    RefCountedPtr<kxtest::TestVodavoZever> agent(new kxtest::TestVodavoZever());
    RefCountedPtr<VodavoZeverErrorManagerImpl> manager(new VodavoZeverErrorManagerImpl());
    CountingPool pool;
    pool.initialize(4);
    VodavoZeverContainer::instance()->setVodavoZever(agent.get());
    VodavoZeverContainer::instance()->setErrorManager(manager.get());
    VodavoZeverContainer::instance()->setThreadPool(&pool);
    EXPECT_EQ(VodavoZeverContainer::instance()->getThreadPool(), &pool);

    VodavoZeverContainer::cleanup();
    EXPECT_EQ(VodavoZeverContainer::instance(), nullptr);
    // The count was 2 while the container held the agent; the 1 left is the local pointer's.
    EXPECT_EQ(agent->getRefCount(), 1);
    EXPECT_EQ(manager->getRefCount(), 1);
    EXPECT_EQ(pool.getThreadCount(), 4u);  // still usable: the container never owned it
    VodavoZeverContainer::cleanup();       // a second clean-up does nothing
    EXPECT_EQ(VodavoZeverContainer::instance(), nullptr);
}

// The owner may take the mutex again while holding it; another thread waits until every lock
// of the owner is undone.
TEST(SimpleMutexTest, IsRecursiveForItsOwner) {
    SimpleMutex mutex;
    mutex.lock();
    mutex.lock();
    std::atomic<bool> otherGotIt{false};
    // Probes from a new thread, since the owner's own attempt would succeed on a recursive mutex.
    // It must try rather than wait: the calling thread sits in join(), possibly holding the mutex,
    // so a blocking lock could never return. A successful probe unlocks on the thread that took
    // the lock.
    auto tryFromOtherThread = [&] {
        std::thread other([&] {
            if (mutex.getImpl()->try_lock()) {
                otherGotIt = true;
                mutex.getImpl()->unlock();
            }
        });
        other.join();
    };
    tryFromOtherThread();
    EXPECT_FALSE(otherGotIt);
    // Two locks were taken, so one remains and the next probe must still fail.
    mutex.unlock();
    tryFromOtherThread();
    EXPECT_FALSE(otherGotIt);
    mutex.unlock();
    tryFromOtherThread();
    EXPECT_TRUE(otherGotIt);
}

}  // namespace
}  // namespace kxl
