#include "platform/ui/Repaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/MessageQueue.h"
#include "platform/core/MessageWindow.h"
#include "platform/core/QtMessagePump.h"

namespace platform::ui {

namespace {

using Clock = std::chrono::steady_clock;

// The frame clock of the UI thread: the time the last frame was handed over and the marks that
// wait for the next. Owned by the application, so it goes with it.
class FrameClock final : public QObject {
public:
    explicit FrameClock(QObject* parent) : QObject(parent) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { handOver(); });
    }
    ~FrameClock() override { cancelHandOver(); }

    static FrameClock* instance() {
        static QPointer<FrameClock> clock;
        if (!clock && QCoreApplication::instance() != nullptr) {
            clock = new FrameClock(QCoreApplication::instance());
        }
        return clock;
    }

    // The marks waiting for the next frame go to their windows now.
    void handOverNow() {
        if (handOverDue()) {
            cancelHandOver();
            handOver();
        }
    }

    // whole: the whole client area, rect unused.
    void mark(QWidget* widget, const QRect& rect, bool whole) {
        if (!open_ && !handOverDue() && Clock::now() - lastFrame_ >= kFrameInterval) {
            // A frame opens: what the running handlers mark until the event loop takes over goes
            // to the windows at once, and Qt merges it into one paint per window.
            open_ = true;
            QMetaObject::invokeMethod(
                this, [this] { closeFrame(); }, Qt::QueuedConnection);
        }
        if (open_) {
            whole ? widget->update() : widget->update(rect);
            return;
        }
        auto it = std::find_if(waiting_.begin(), waiting_.end(),
                               [widget](const Waiting& w) { return w.widget == widget; });
        if (it == waiting_.end()) {
            waiting_.push_back({widget, {}, false});
            it = std::prev(waiting_.end());
        }
        if (whole) {
            it->whole = true;
        } else if (!it->whole) {
            it->region += rect;
        }
        if (!handOverDue()) {
            scheduleHandOver();
        }
    }

private:
    struct Waiting {
        QPointer<QWidget> widget;
        QRegion region;
        bool whole = false;
    };

    void closeFrame() {
        if (!open_) {
            return;
        }
        // Still open: the ends served here mark their widgets at once, into this frame's paint.
        serveEarlyEnds();
        open_ = false;
        lastFrame_ = Clock::now();
        QCoreApplication::instance()->removeEventFilter(this);
    }

    // The next frame is handed over an interval after the last. While the UI queue is pumped
    // its timers serve it, so that a queue timer due then comes in the same wake; the live-data
    // ends whose time has come by then come along (serveEarlyEnds). Without a pump a Qt timer of
    // its own serves it.
    void scheduleHandOver() {
        Clock::time_point due = lastFrame_ + kFrameInterval;
        platform::MessageQueue& queue = platform::MessageQueue::ui();
        if (queue.isUiThread() && platform::IsDrivenByQt(queue)) {
            if (!window_) {
                window_ = std::make_unique<platform::MessageWindow>(
                    [this](platform::Message& message) -> platform::MessageResult {
                        if (message.message == platform::kTimerMessage &&
                            message.wParam == kHandOverTimer) {
                            cancelHandOver();
                            handOver();
                        }
                        return 0;
                    });
            }
            queued_ = queue.setTimerAt(window_->handle(), kHandOverTimer, due, kFrameInterval);
            if (queued_) {
                return;
            }
        }
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
        timer_.start(std::max(wait, std::chrono::milliseconds(0)));
    }

    // True while a hand-over waits. One whose queue lost its pump meanwhile moves to the Qt
    // timer, so marks never wait for a queue nobody dispatches.
    bool handOverDue() {
        if (queued_ && !platform::IsDrivenByQt()) {
            cancelHandOver();
            scheduleHandOver();
        }
        return queued_ || timer_.isActive();
    }

    void cancelHandOver() {
        if (queued_ && window_) {
            platform::MessageQueue::ui().killTimer(window_->handle(), kHandOverTimer);
        }
        queued_ = false;
        timer_.stop();
    }

    // The live-data ends whose time has come, ahead of their timers, while a frame is painted
    // anyway. Only while a pump drives the UI queue from Qt's event loop.
    static void serveEarlyEnds() {
        platform::MessageQueue& queue = platform::MessageQueue::ui();
        if (queue.isUiThread() && platform::IsDrivenByQt(queue)) {
            queue.dispatchEarlyTimers();
        }
    }

    void handOver() {
        // The ends' marks join the frame: they wait with the others, or open a frame of their
        // own when none is due, which paints in this wake as well.
        serveEarlyEnds();
        lastFrame_ = Clock::now();
        std::vector<Waiting> frame;
        frame.swap(waiting_);
        for (const Waiting& w : frame) {
            if (!w.widget) {
                continue;
            }
            if (w.whole) {
                w.widget->update();
            } else {
                w.widget->update(w.region);
            }
        }
    }

    static constexpr std::uintptr_t kHandOverTimer = 1;

    QTimer timer_;
    std::unique_ptr<platform::MessageWindow> window_;  // the queue timer's, made when first used
    bool queued_ = false;                              // the hand-over waits for the queue's timer
    bool open_ = false;
    Clock::time_point lastFrame_{};
    std::vector<Waiting> waiting_;
};

void MarkForFrame(QWidget* widget, const QRect& rect, bool whole) {
    if (FrameClock* clock = FrameClock::instance()) {
        clock->mark(widget, rect, whole);
    } else if (whole) {
        widget->update();
    } else {
        widget->update(rect);
    }
}

}  // namespace

std::chrono::steady_clock::time_point LiveDataEndDue(std::chrono::steady_clock::time_point end) {
    return end + kLiveDataEndSlack;
}

void InvalidateWindow(QWidget* widget) {
    if (widget != nullptr) {
        widget->update();
    }
}

void InvalidateWindowRect(QWidget* widget, const Rect& rect) {
    if (widget != nullptr && !rect.isEmpty()) {
        widget->update(rect.left, rect.top, rect.width(), rect.height());
    }
}

void UpdateWindowNow(QWidget* widget) {
    if (widget != nullptr && widget->isVisible()) {
        // Marked areas wait as an update request on the top-level window.
        QCoreApplication::sendPostedEvents(widget->window(), QEvent::UpdateRequest);
    }
}

void RedrawWindowNow(QWidget* widget) {
    if (widget != nullptr && widget->isVisible()) {
        widget->repaint();
    }
}

void InvalidateWindowRectForFrame(QWidget* widget, const Rect& rect) {
    if (widget != nullptr && !rect.isEmpty()) {
        MarkForFrame(widget, QRect(rect.left, rect.top, rect.width(), rect.height()), false);
    }
}

void InvalidateWindowForFrame(QWidget* widget) {
    if (widget != nullptr) {
        MarkForFrame(widget, QRect(), true);
    }
}

void PaintWaitingNow() {
    if (FrameClock* clock = FrameClock::instance()) {
        clock->handOverNow();
    }
    // The windows' paints wait as update requests: every window's are sent now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

}  // namespace platform::ui
