#pragma once
// The start-up progress dialog: a borderless 401 x 281 window with a looping animation, shown
// modally while the start-up data loads.
//
// The load runs synchronous requests inside the dialog's modal loop; their nested loops run
// nothing but their own messages, so the dialog registers an idle hook with the UI queue
// (MessageQueue::setLoopIdleHook) that steps and repaints the animation from inside them. In the
// host loop a timer steps it. At most one dialog runs at a time (InitProgress). UI thread.

#include <QDialog>
#include <QTimer>
#include <cstdint>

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
    QTimer m_timer;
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
