#pragma once
// The start-up progress dialog: a borderless 401 x 281 window with a looping animation, shown
// modally while the start-up data loads.
//
// The load runs synchronous requests inside the dialog's modal loop; their nested loops run
// nothing but their own messages, so the dialog registers an idle hook with the UI queue
// (MessageQueue::setLoopIdleHook) that steps and repaints the animation from inside them. In the
// host loop a timer of the dialog's own message window steps it. At most one dialog runs at a time
// (InitProgress). UI thread.

#include <QDialog>
#include <cstdint>

#include "platform/core/MessageWindow.h"
#include "platform/core/WindowTimers.h"

class CInitProgressDialog : public QDialog {
public:
    static constexpr int kWidth = 401;
    static constexpr int kHeight = 281;
    static constexpr int kFrameCount = 12;

    explicit CInitProgressDialog(QWidget* parent = nullptr);
    ~CInitProgressDialog() override;

    // Centres the dialog and starts the animation.
    void InitDialog();
    // Stops the animation (the stop flag) and ends the dialog with OK.
    void Stop();
    bool IsStopped() const { return m_bStop; }
    int Frame() const { return m_nFrame; }
    // One animation step, painted at once (also from inside a nested loop).
    void Step();

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override {}

private:
    platform::MessageResult OnMessage(const platform::Message& message);

    platform::MessageWindow m_window{
        [this](platform::Message& message) { return OnMessage(message); }};
    platform::WindowTimers m_timers{m_window.handle(), 1};
    platform::ScopedTimer m_timer{m_timers};
    int m_nFrame = 0;
    bool m_bStop = false;
};

// The running progress dialog of the main frame, and its two operations.
class InitProgress {
public:
    // Runs a progress dialog modally (through the modal runner) unless one runs already;
    // returns 1 either way.
    int32_t Run(QWidget* parent = nullptr);
    // Ends the running dialog; 0 always (nothing happens when none runs).
    int32_t Close();
    CInitProgressDialog* Current() const { return m_pDialog; }

private:
    CInitProgressDialog* m_pDialog = nullptr;
};
