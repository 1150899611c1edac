/*
 * Passes message box requests to one replaceable runner, kept in a static slot. The slot starts
 * with a runner that opens a StandardMessageBox; a ScopedMessageBoxRunner swaps in another for its
 * lifetime. Requests go to the runner at once or wait until painting ends.
 */
#include "platform/ui/MessageBox.h"

#include "platform/ui/PaintTracking.h"
#include "platform/ui/StandardMessageBox.h"

namespace platform::ui {

namespace {

class QtMessageBoxRunner final : public MessageBoxRunner {
public:
    int32_t run(const MessageBoxRequest& request) override {
        StandardMessageBox box(request);
        box.exec();
        return box.resultId();
    }
};

MessageBoxRunner*& CurrentMessageBoxRunnerSlot() {
    static QtMessageBoxRunner qtRunner;
    static MessageBoxRunner* current = &qtRunner;
    return current;
}

MessageBoxRequest MakeRequest(QWidget* owner, std::string_view text, std::string_view caption,
                              int32_t style) {
    MessageBoxRequest request;
    request.owner = owner;
    request.text = std::string(text);
    request.caption = std::string(caption);
    request.style = style;
    return request;
}

}  // namespace

MessageBoxRunner& CurrentMessageBoxRunner() {
    return *CurrentMessageBoxRunnerSlot();
}

// previous_ is read before the slot is overwritten, so nested scopes must end in reverse order;
// the runner is held by address.
ScopedMessageBoxRunner::ScopedMessageBoxRunner(MessageBoxRunner& runner)
    : previous_(CurrentMessageBoxRunnerSlot()) {
    CurrentMessageBoxRunnerSlot() = &runner;
}

ScopedMessageBoxRunner::~ScopedMessageBoxRunner() {
    CurrentMessageBoxRunnerSlot() = previous_;
}

int32_t ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption,
                       int32_t style) {
    return CurrentMessageBoxRunner().run(MakeRequest(owner, text, caption, style));
}

void ShowMessageBoxAfterPaint(QWidget* owner, std::string_view text, std::string_view caption,
                              int32_t style) {
    // The request holds its own strings because the views may be gone when queued work runs; the
    // runner is looked up only then.
    RunWhenPaintEnds([request = MakeRequest(owner, text, caption, style)] {
        CurrentMessageBoxRunner().run(request);
    });
}

int32_t ScriptedMessageBoxRunner::run(const MessageBoxRequest& request) {
    shown_.push_back({request, IsPainting()});
    // With answers 6 and 7 queued, three calls return 6, 7, then the style's default button.
    if (answers_.empty())
        return MessageBoxDefaultButton(request.style);
    const int32_t id = answers_.front();
    answers_.pop_front();
    return id;
}

}  // namespace platform::ui
