#pragma once
// The standard message box and the interface every message box goes through.
//
// A box is asked for with a MessageBoxRequest and shown by the current MessageBoxRunner: the Qt
// runner (a StandardMessageBox, StandardMessageBox.h, run modally) unless a test put a
// ScriptedMessageBoxRunner in place, which records each request and answers from its script
// without a modal loop. Boxes asked for during a paint are shown after it (PaintTracking.h)
// through ShowMessageBoxAfterPaint. UI thread only.
//
// Only QtCore here: the Qt dialog lives in StandardMessageBox.h, so code that merely asks for a
// box does not parse Qt Widgets.

#include <QPointer>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/MessageBoxLayout.h"

class QWidget;

namespace platform::ui {

struct MessageBoxRequest {
    QPointer<QWidget> owner;  // centred on it; null: on the desktop
    std::string text;         // UTF-8; "\n" breaks lines
    std::string caption;      // UTF-8; empty: MessageBoxDefaultCaption(style)
    int32_t style = kMessageBoxOk;
};

class MessageBoxRunner {
public:
    virtual ~MessageBoxRunner() = default;
    // Shows the box and returns the id of the button that closed it.
    virtual int32_t run(const MessageBoxRequest& request) = 0;
};

// The runner boxes go through now.
MessageBoxRunner& CurrentMessageBoxRunner();

// Puts a runner in place for its lifetime and restores the previous one afterwards.
class ScopedMessageBoxRunner {
public:
    explicit ScopedMessageBoxRunner(MessageBoxRunner& runner);
    ~ScopedMessageBoxRunner();
    ScopedMessageBoxRunner(const ScopedMessageBoxRunner&) = delete;
    ScopedMessageBoxRunner& operator=(const ScopedMessageBoxRunner&) = delete;

private:
    MessageBoxRunner* previous_;
};

// Shows a standard box through the current runner and returns the pressed button's id.
int32_t ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                       int32_t style);
// The same for a box whose answer nobody waits for (error reports): shown at once outside a
// paint, after the paint during one.
void ShowMessageBoxAfterPaint(QWidget* owner, std::string_view text, std::string_view caption,
                              int32_t style);

// A test's runner: records every request and answers with the scripted ids in order, then with
// the style's default button.
class ScriptedMessageBoxRunner final : public MessageBoxRunner {
public:
    struct Shown {
        MessageBoxRequest request;
        bool duringPaint = false;  // would have opened a modal loop inside a paint
    };

    void answerNext(int32_t id) { answers_.push_back(id); }
    const std::vector<Shown>& shown() const { return shown_; }
    int32_t run(const MessageBoxRequest& request) override;

private:
    std::deque<int32_t> answers_;
    std::vector<Shown> shown_;
};

}  // namespace platform::ui
