#include "platform/core/QtMessagePump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <vector>

namespace platform {

namespace {

// The queues a pump drives now (UI thread only).
std::vector<const MessageQueue*>& DrivenQueues() {
    static std::vector<const MessageQueue*> queues;
    return queues;
}

}  // namespace

class QtMessagePump::Impl final : public QObject, public QueueWaker {
public:
    explicit Impl(MessageQueue& queue) : queue_(queue) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { queue_.dispatchPending(); });
        queue_.setWaker(this);
        DrivenQueues().push_back(&queue_);
        if (queue_.pendingCount() != 0) {
            wakeUp();
        }
        timerDeadlineChanged(queue_.nextTimerDeadline());
        // Each time the event loop is about to wait, timers whose slack has begun are delivered
        // in this wake: a wake that handled anything takes them along instead of the thread
        // waking for them apart later.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
            dispatcher != nullptr && queue_.isUiThread()) {
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                             [this] { queue_.dispatchEarlyTimers(); });
        }
    }

    ~Impl() override {
        queue_.setWaker(nullptr);
        auto& driven = DrivenQueues();
        driven.erase(std::find(driven.begin(), driven.end(), &queue_));
    }

    void wakeUp() override {
        if (!scheduled_.exchange(true)) {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    scheduled_ = false;
                    queue_.dispatchPending();
                },
                Qt::QueuedConnection);
        }
    }

    void timerDeadlineChanged(
        std::optional<std::chrono::steady_clock::time_point> deadline) override {
        if (!deadline) {
            timer_.stop();
            return;
        }
        // The queue reports its earliest deadline whenever any timer is set or killed; a timer
        // already waiting for that deadline is left to run (restarting it takes it out of Qt's
        // timer list and puts it back).
        if (timer_.isActive() && *deadline == armedFor_)
            return;
        armedFor_ = *deadline;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(
            *deadline - std::chrono::steady_clock::now());
        timer_.start(static_cast<int>(std::clamp<std::int64_t>(wait.count(), 0, INT_MAX)));
    }

private:
    MessageQueue& queue_;
    QTimer timer_;
    std::chrono::steady_clock::time_point armedFor_{};  // the deadline timer_ was started for
    std::atomic<bool> scheduled_{false};
};

QtMessagePump::QtMessagePump(MessageQueue& queue) : impl_(std::make_unique<Impl>(queue)) {}

QtMessagePump::~QtMessagePump() = default;

bool IsDrivenByQt(const MessageQueue& queue) {
    const auto& driven = DrivenQueues();
    return std::find(driven.begin(), driven.end(), &queue) != driven.end();
}

bool RunEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeLimit) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(2);
    QTimer::singleShot(timeLimit, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

bool RunEventLoopUntilOwnEvent(const std::function<bool()>& done,
                               std::chrono::milliseconds timeLimit) {
    QTimer limit;  // its timeout is an event too: it ends the wait at the time limit
    limit.setSingleShot(true);
    limit.start(timeLimit);
    while (!done() && limit.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

}  // namespace platform
